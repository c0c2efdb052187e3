// The JavaScript half of the web platform: what WebAssembly cannot reach by
// itself. The page (index.html) owns window.playday; everything here writes into
// it or into the browser's audio, and the C++ half calls these by name.
mergeInto(LibraryManager.library, {
  // ------------------------------------------------------------ the page's record
  pw_trace: function (line) {
    window.playday.trace.push(UTF8ToString(line));
  },
  // A line that says what is wrong: into the trace and the console.
  pw_error: function (text) {
    var s = UTF8ToString(text);
    window.playday.trace.push(s);
    console.error(s);
  },
  pw_warn: function (text) {
    console.warn(UTF8ToString(text));
  },
  pw_ended: function () {
    window.playday.ended = true;
  },
  pw_first_frame: function () {
    if (window.playday.firstFrameMs === undefined) window.playday.firstFrameMs = performance.now();
  },
  pw_first_whole_frame: function () {
    if (window.playday.firstWholeFrameMs === undefined) window.playday.firstWholeFrameMs = performance.now();
  },
  pw_stats: function (values, n) {
    var names = ['frames', 'steps', 'behindMs', 'firstMs', 'averageMs', 'slowestMs', 'slowestStepsMs', 'slowestDrawMs',
      'slowestTextures', 'slowestFrame', 'peakHeap', 'peakTextures', 'peakTexturesFrame', 'slowestDecodeMs',
      'slowestUploadMs', 'slowestAheadMs', 'takenAhead', 'takenUndecoded', 'layoutReads',
      'decodedByWorkers', 'waitedFor', 'slowestTextMs', 'longTextsHere', 'resizes', 'resizesAfterDrawing',
      'slowestResizeMs', 'warmed', 'warmedAll', 'warmedFrame', 'handOffsPutOff'];
    var s = {};
    for (var i = 0; i < n && i < names.length; i++) s[names[i]] = HEAPF64[(values >> 3) + i];
    window.playday.stats = s;
  },
  pw_now: function () {
    return performance.now();
  },
  pw_workers_given: function () {
    return typeof Worker === 'function' ? 1 : 0;
  },
  // The page brings the assets in packs while the game runs (index.html).
  pw_assets_pending: function () {
    var n = window.playday && window.playday.assetsPending;
    return n > 0 ? n : 0;
  },

  // ------------------------------------------------------------ the canvas
  // Sizes the canvas's pixels to what it covers on the screen, device pixels
  // included, and tells that size (PW_SHARP says how many a design unit gets).
  // Whether the canvas's size on the screen may have changed since the last
  // call: the layout is read (pw_canvas_fit) only then, not every frame.
  $PW_LAYOUT: {
    dirty: true, watching: false,
    watch: function () {
      var self = this;
      this.watching = true;
      var changed = function () { self.dirty = true; };
      window.addEventListener('resize', changed);
      window.addEventListener('orientationchange', changed);
      document.addEventListener('fullscreenchange', changed);
      document.addEventListener('webkitfullscreenchange', changed);
    },
  },
  pw_layout_changed__deps: ['$PW_LAYOUT'],
  pw_layout_changed: function () {
    if (!PW_LAYOUT.watching) PW_LAYOUT.watch();
    var d = PW_LAYOUT.dirty;
    PW_LAYOUT.dirty = false;
    return d ? 1 : 0;
  },
  // The canvas's pixels for its size on the screen.
  $PW_CANVAS_PIXELS__deps: ['$PW_SHARP'],
  $PW_CANVAS_PIXELS: function (c, designW, designH) {
    var r = PW_SHARP.ratio(c.clientWidth, c.clientHeight, designW, designH);
    return [Math.max(1, Math.round(c.clientWidth * r)), Math.max(1, Math.round(c.clientHeight * r))];
  },
  pw_canvas_fit__deps: ['$PW_CANVAS_PIXELS'],
  pw_canvas_fit: function (w, h, designW, designH) {
    var c = Module.canvas, px = PW_CANVAS_PIXELS(c, designW, designH);
    if (c.width !== px[0]) c.width = px[0];
    if (c.height !== px[1]) c.height = px[1];
    HEAP32[w >> 2] = px[0];
    HEAP32[h >> 2] = px[1];
  },
  // Whether fitting the canvas now would give it other pixels (a new drawing buffer).
  pw_canvas_resize_due__deps: ['$PW_CANVAS_PIXELS'],
  pw_canvas_resize_due: function (designW, designH) {
    var c = Module.canvas, px = PW_CANVAS_PIXELS(c, designW, designH);
    return c.width !== px[0] || c.height !== px[1] ? 1 : 0;
  },
  // The canvas's pixels per CSS pixel: the screen's own device pixels, so the
  // browser stretches nothing, as long as the design frame gets at most
  // maxScale pixels a design unit (2: 2048 x 1536, labels and edges sharp on a
  // 2x tablet; a 3x phone's third pixel a point would cost more than it shows).
  // Where the display cannot keep up with that many pixels (more than a quarter
  // of 120 frames later than 25 ms), the frame goes back to one pixel a design
  // unit for the rest of the visit. An embedding page may fix the cap itself
  // (window.playdayMaxScale, at least 1), and the display is not watched then.
  $PW_SHARP__deps: ['$PW_LAYOUT'],
  $PW_SHARP: {
    maxScale: 2, watching: false, dropped: false, perUnit: 1,
    ratio: function (cssW, cssH, designW, designH) {
      var asked = Number(window.playdayMaxScale);
      if (asked >= 1) this.maxScale = asked;
      else if (!this.watching) this.watch();
      var r = window.devicePixelRatio || 1;
      var fit = Math.min(cssW / designW, cssH / designH);  // the frame's CSS pixels a design unit
      if (fit > 0 && fit * r > this.maxScale) r = Math.min(r, Math.max(1, this.maxScale / fit));  // never below a CSS pixel
      this.perUnit = fit * r;
      return r;
    },
    watch: function () {
      var self = this, last = -1, late = 0, seen = 0;
      this.watching = true;
      var tick = function (t) {
        if (self.dropped) return;
        if (last >= 0 && !document.hidden && t - last < 1000) {  // a hidden page's gap is no lateness
          seen++;
          if (t - last > 25) late++;
          if (seen === 120) {
            if (late * 4 > seen && self.perUnit > 1.01) {
              self.maxScale = 1;
              self.dropped = true;
              PW_LAYOUT.dirty = true;  // the canvas is fitted again
            }
            seen = late = 0;
          }
        }
        last = t;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
      window.playday.sharpness = function () { return { maxScale: self.maxScale, dropped: self.dropped, perUnit: self.perUnit }; };
    },
  },
  // Where a point of the page (CSS pixels from the viewport's top left) falls in
  // the canvas's pixels.
  pw_canvas_point: function (cx, cy, x, y) {
    var c = Module.canvas, b = c.getBoundingClientRect();
    HEAPF32[x >> 2] = b.width > 0 ? (cx - b.left) * c.width / b.width : 0;
    HEAPF32[y >> 2] = b.height > 0 ? (cy - b.top) * c.height / b.height : 0;
  },

  // ------------------------------------------------------------ pictures
  // Top-down RGBA rows of w x h as a PNG data URL.
  pw_png_data_url: function (pixels, w, h) {
    var canvas = document.createElement('canvas');
    canvas.width = w;
    canvas.height = h;
    var ctx = canvas.getContext('2d');
    var img = ctx.createImageData(w, h);
    img.data.set(HEAPU8.subarray(pixels, pixels + w * h * 4));
    ctx.putImageData(img, 0, 0);
    var url = canvas.toDataURL('image/png');
    var n = lengthBytesUTF8(url) + 1, out = _malloc(n);
    stringToUTF8(url, out, n);
    return out;
  },
  pw_keep_shot: function (name, url) {
    window.playday.shots[UTF8ToString(name)] = UTF8ToString(url);
  },

  // ------------------------------------------------------------ audio
  // One AudioContext, made at the first sound; browsers start it only after a
  // touch or a key, so the page resumes it then (playday.unlockAudio).
  $PW_AUDIO: {
    ctx: null, out: null, music: null, musicGain: null, musicKey: 0, musicLoop: false, volume: 1,
    buffers: {}, decoding: {}, effects: {}, nextId: 0,
    context: function () {
      if (!this.ctx) {
        var C = window.AudioContext || window.webkitAudioContext;
        if (!C) return null;
        this.ctx = new C();
        // Everything heard goes through one limiter, so that sounds playing together never clip.
        this.out = this.ctx.destination;
        if (this.ctx.createDynamicsCompressor) {
          var lim = this.ctx.createDynamicsCompressor();
          lim.threshold.value = -3; lim.knee.value = 0; lim.ratio.value = 20;
          lim.attack.value = 0.002; lim.release.value = 0.1;
          lim.connect(this.ctx.destination);
          this.out = lim;
        }
        this.musicGain = this.ctx.createGain();
        this.musicGain.gain.value = this.volume;
        this.musicGain.connect(this.out);
        var self = this;
        window.playday.unlockAudio = function () {
          if (self.ctx.state !== 'running' && !self.away() && !self.over) self.ctx.resume();
        };
        PW_AUDIO.followVisibility(this.ctx);
        // What is heard, for a test: the context's state, the music playing, its volume, effects started.
        window.playday.audio = function () {
          return { state: self.ctx.state, music: self.music ? self.musicKey : 0, loop: self.music ? self.music.loop : false,
                   volume: self.musicGain.gain.value, effects: self.nextId, decoded: Object.keys(self.buffers).length,
                   limiter: self.out !== self.ctx.destination ? self.out.threshold.value : null };
        };
      }
      return this.ctx;
    },
    // A hidden page is silent: the context sleeps until the page shows again
    // (and the game is not over).
    // So is a page whose game a picture of the page covers (pw_audio_covered).
    over: false,
    covered: false,
    follow: null,
    away: function () { return document.hidden || this.covered; },
    followVisibility: function (ctx) {
      var self = this;
      var follow = function () {
        // (A context just made may not be running yet: suspended now, it does not start by itself.)
        if (self.away()) { if (ctx.state !== 'closed') ctx.suspend(); }
        else if (!self.over && ctx.state !== 'running') ctx.resume();
      };
      this.follow = follow;
      document.addEventListener('visibilitychange', follow);
      if (self.away()) follow();
    },
    // The game is over on the page: nothing more is heard.
    stopAll: function () {
      this.over = true;
      if (this.music) { try { this.music.stop(); } catch (e) {} this.music = null; }
      this.musicKey = 0;
      var all = this.effects;
      this.effects = {};
      Object.keys(all).forEach(function (id) { try { all[id].stop(); } catch (e) {} });
      if (this.ctx && this.ctx.state !== 'closed') this.ctx.suspend();
    },
    // The decoded sound of key, then fn(buffer); null when it does not decode.
    withBuffer: function (key, fn) {
      var b = this.buffers[key];
      if (b !== undefined) { fn(b); return; }
      var waiting = this.decoding[key];
      if (waiting) { waiting.push(fn); return; }
      fn(null);
    },
    startMusic: function () {
      var self = this, key = this.musicKey, loop = this.musicLoop;
      if (this.music) { try { this.music.stop(); } catch (e) {} this.music = null; }
      this.withBuffer(key, function (b) {
        if (!b || self.musicKey !== key) return;
        var s = self.ctx.createBufferSource();
        s.buffer = b;
        s.loop = loop;
        s.connect(self.musicGain);
        s.start();
        self.music = s;
      });
    },
  },
  pw_audio_load__deps: ['$PW_AUDIO'],
  pw_audio_load: function (key, bytes, n, name) {
    var ctx = PW_AUDIO.context();
    if (!ctx) return;
    var file = UTF8ToString(name);
    var copy = HEAPU8.slice(bytes, bytes + n).buffer;
    PW_AUDIO.decoding[key] = PW_AUDIO.decoding[key] || [];  // plays asked for while it was expected wait on
    var done = function (b) {
      PW_AUDIO.buffers[key] = b;
      var waiting = PW_AUDIO.decoding[key];
      delete PW_AUDIO.decoding[key];
      waiting.forEach(function (fn) { fn(b); });
    };
    ctx.decodeAudioData(copy).then(done, function (e) {
      console.warn('bad-asset "' + file + '" ' + (e && e.message ? e.message : 'cannot decode the sound'));
      done(null);
    });
  },
  pw_audio_expect__deps: ['$PW_AUDIO'],
  pw_audio_expect: function (key) {
    if (PW_AUDIO.context()) PW_AUDIO.decoding[key] = PW_AUDIO.decoding[key] || [];
  },
  pw_audio_fail__deps: ['$PW_AUDIO'],
  pw_audio_fail: function (key) {
    var waiting = PW_AUDIO.decoding[key] || [];
    PW_AUDIO.buffers[key] = null;
    delete PW_AUDIO.decoding[key];
    waiting.forEach(function (fn) { fn(null); });
  },
  pw_audio_covered__deps: ['$PW_AUDIO'],
  pw_audio_covered: function (covered) {
    PW_AUDIO.covered = !!covered;
    if (PW_AUDIO.follow) PW_AUDIO.follow();
  },
  pw_music_play__deps: ['$PW_AUDIO'],
  pw_music_play: function (key, loop) {
    if (!PW_AUDIO.context()) return;
    PW_AUDIO.musicKey = key;
    PW_AUDIO.musicLoop = !!loop;
    PW_AUDIO.startMusic();
  },
  pw_music_volume__deps: ['$PW_AUDIO'],
  pw_music_volume: function (v) {
    PW_AUDIO.volume = v;
    if (PW_AUDIO.musicGain) PW_AUDIO.musicGain.gain.value = v;
  },
  pw_effect_play__deps: ['$PW_AUDIO'],
  pw_effect_play: function (key, loop, pitch, pan, gain) {
    var ctx = PW_AUDIO.context();
    var id = ++PW_AUDIO.nextId;
    if (!ctx) return id;
    PW_AUDIO.withBuffer(key, function (b) {
      if (!b) return;
      var s = ctx.createBufferSource();
      s.buffer = b;
      s.loop = !!loop;
      s.playbackRate.value = pitch > 0 ? pitch : 1;
      var g = ctx.createGain();
      g.gain.value = gain;
      var out = g;
      if (pan !== 0 && ctx.createStereoPanner) {
        var p = ctx.createStereoPanner();
        p.pan.value = pan;
        g.connect(p);
        out = p;
      }
      s.connect(g);
      out.connect(PW_AUDIO.out);
      PW_AUDIO.effects[id] = s;
      s.onended = function () { delete PW_AUDIO.effects[id]; };
      s.start();
    });
    return id;
  },
  pw_effects_stop__deps: ['$PW_AUDIO'],
  pw_effects_stop: function () {
    var all = PW_AUDIO.effects;
    PW_AUDIO.effects = {};
    Object.keys(all).forEach(function (id) { try { all[id].stop(); } catch (e) {} });
  },

  // ------------------------------------------------------------ the game over, the back gesture
  // The player's own game has ended: silence, then the page offers a fresh one.
  pw_game_over__deps: ['$PW_AUDIO'],
  pw_game_over: function () {
    PW_AUDIO.stopAll();
    if (window.playday.gameOver) window.playday.gameOver();
  },
  // The browser's back is the game's back key: the page keeps one history entry
  // of its own in place (index.html adds it at the first gesture, as browsers
  // skip entries added without one), and each back that leaves it comes here.
  pw_listen_back: function () {
    window.addEventListener('popstate', function () {
      if (window.playday.ended) return;  // over: the next back leaves the page
      Module.ccall('pw_back', null, [], []);
      if (window.playday.keepBackEntry) window.playday.keepBackEntry();
    });
  },

  // ------------------------------------------------------------ the app's Java side
  // An embedding page may give window.playdayHost: functions named as the Java
  // static methods (Show_Banner_Top, Show_Video, ...).
  pw_host_given: function () {
    var h = window.playdayHost;
    return h && typeof h === 'object' ? 1 : 0;
  },
  pw_host_has: function (name) {
    var h = window.playdayHost;
    return h && typeof h[UTF8ToString(name)] === 'function' ? 1 : 0;
  },
  pw_host_call: function (name) {
    var m = UTF8ToString(name);
    try {
      window.playdayHost[m]();
    } catch (e) {
      // A throwing method is the host's affair, as a Java exception is: logged, then the game goes on.
      console.warn('host method ' + m + ' threw: ' + e);
    }
  },
});
