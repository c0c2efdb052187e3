// The page: its backends (audio, JNI, pictures, view), its input and its frame loop.
#include "engine_web/web.h"

#include "page.h"
#include "pictures.h"
#include "warm.h"
#include "webgl.h"

#include <engine/application.h>
#include <engine/director.h>
#include <engine/services.h>

#include <emscripten/emscripten.h>
#include <emscripten/heap.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace eng::web {

namespace {

constexpr double kStepMs = 1000.0 / eng::kFramesPerSecond;
constexpr double kJitterMs = 0.5;     // a display's frame times wobble around 1/60 s by this much
constexpr int kMaxCatchUp = 4;        // steps run at once after a stall, at most
constexpr double kFastBudgetMs = 30;  // fast: steps per animation frame for about this long
constexpr double kAheadBudgetMs = 4;  // after its drawing, a frame begins decoding pictures ahead for this long
constexpr double kWarmIfUnderMs = 4;  // a frame whose work took less than this warms one piece (warm.h)

// ---------------------------------------------------------------- audio
// Each file is read through the engine's assets once (a missing one is the one
// missing-asset warning) and handed to the browser to decode.
class WebAudio : public AudioBackend {
public:
    void playMusic(const std::string& path, bool loop) override {
        if (const int k = key(path, false)) pw_music_play(k, loop ? 1 : 0);
    }
    void setMusicVolume(float v) override { pw_music_volume(std::clamp(v, 0.f, 1.f)); }
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override {
        const int k = key(path, true);
        return k ? pw_effect_play(k, loop ? 1 : 0, pitch, std::clamp(pan, -1.f, 1.f), std::max(gain, 0.f)) : 0;
    }
    void stopAllEffects() override { pw_effects_stop(); }

    // Sounds asked for before their pack came are loaded once it has; one that
    // is not in any pack is the missing asset once every pack is in.
    void loadArrived() {
        if (later_.empty()) return;
        const bool allIn = pw_assets_pending() == 0;
        for (auto it = later_.begin(); it != later_.end();) {
            if (!allIn && !present(it->file)) {
                ++it;
                continue;
            }
            if (!load(it->key, it->file, it->effect)) pw_audio_fail(it->key);
            it = later_.erase(it);
        }
    }

private:
    static bool present(const std::string& file) {
        struct stat st {};
        return ::stat(assets().pathOf(file).c_str(), &st) == 0;
    }
    int key(const std::string& path, bool effect) {
        auto [it, fresh] = keys_.try_emplace(path, 0);
        if (!fresh) return it->second;
        const std::string& root = assets().root();
        if (path.size() <= root.size() + 1 || path.compare(0, root.size() + 1, root + "/") != 0) return 0;
        const std::string file = path.substr(root.size() + 1);
        if (pw_assets_pending() > 0 && !present(file)) {  // its pack is on its way: heard once it is in
            it->second = ++next_;
            pw_audio_expect(it->second);
            later_.push_back({it->second, file, effect});
            return it->second;
        }
        if (!load(next_ + 1, file, effect)) return 0;
        return it->second = ++next_;
    }
    static bool load(int key, const std::string& file, bool effect) {
        std::string bytes;
        // An effect is decoded whole: a limit of its own, smaller than music's.
        if (!assets().readFile(file, bytes, effect ? kMaxSoundEffectBytes : kMaxAssetBytes,
                               effect ? "a sound effect" : "an asset"))
            return false;
        pw_audio_load(key, bytes.data(), bytes.size(), file.c_str());
        return true;
    }
    struct Later {
        int key;
        std::string file;
        bool effect;
    };
    std::unordered_map<std::string, int> keys_;  // path -> key given to the page; 0: unreadable
    std::vector<Later> later_;  // asked for before its pack came
    int next_ = 0;
};

// ---------------------------------------------------------------- JNI
// The embedding page's functions, named as the Java static methods.
class HostJni : public JniBackend, public JniEnv {
public:
    bool findStaticMethod(const std::string&, const std::string& method, const std::string& sig,
                          JniMethodInfo& out) override {
        if (sig != "()V" || !pw_host_has(method.c_str())) return false;
        out.classID = this;
        out.methodID = this;
        out.backendEnv = this;
        return true;
    }
    void callStaticVoidMethod(const JniMethodInfo& m) override { pw_host_call(m.methodName.c_str()); }
    void deleteLocalRef(JniClassRef) override {}
};

// ---------------------------------------------------------------- the page
struct Page {
    std::shared_ptr<PictureStore> pictures = std::make_shared<PictureStore>();
    std::unique_ptr<WebGL> gl;  // null without WebGL
    WebAudio* audio = nullptr;  // the engine's
    View* view = nullptr;       // the engine's; it outlives every frame of the loop
    Size design{1, 1};          // the game's, as it asked for its view
    std::string assetsRoot;
    std::string pictureWorker;
    int pictureWorkers = 0;

    // The canvas's pixels, sized to the page's layout. Reading the layout costs a
    // style and layout pass: it is read again only after the window or the
    // screen changed (resize, turn, whole screen, the pixels a design unit) or
    // the design did.
    Size fit() {
        const Size d = designNow();
        if (pw_layout_changed()) layoutDirty = true;
        if (layoutDirty || !fittedOnce || !(d == fittedFor)) {
            int w = 0, h = 0;
            const double t0 = pw_now();
            pw_canvas_fit(&w, &h, d.width, d.height);
            const Size was = fitted;
            fitted = {static_cast<float>(w), static_cast<float>(h)};
            if (fittedOnce && !(fitted == was)) {
                ++resizes;
                if (drewLastFrame) ++resizesAfterDrawing;
                slowestResizeMs = std::max(slowestResizeMs, pw_now() - t0);
            }
            fittedFor = d;
            fittedOnce = true;
            layoutDirty = false;
            ++layoutReads;
        }
        if (view && !(view->getFrameSize() == fitted)) view->setFrameSize(fitted);
        return fitted;
    }
    // Whether a fit now would give the canvas other pixels. The browser makes its
    // drawing buffer anew then, with round trips to the GPU that wait until the
    // GPU has done everything asked of it before (the last frame's drawing too).
    bool resizeDue() {
        if (pw_layout_changed()) layoutDirty = true;
        const Size d = designNow();
        if (!fittedOnce || (!layoutDirty && d == fittedFor)) return false;
        return pw_canvas_resize_due(d.width, d.height) != 0;
    }
    Size designNow() const { return view && view->hasDesignResolution() ? view->getDesignResolutionSize() : design; }
    bool fittedOnce = false, layoutDirty = false;
    Size fitted, fittedFor;
    long layoutReads = 0;
    bool drewLastFrame = false;  // the last animation frame gave the GPU a drawing
    long resizes = 0, resizesAfterDrawing = 0;
    double slowestResizeMs = 0;
    std::unique_ptr<Warmup> warm;  // made once the engine runs
    uint64_t warmedFrame = 0;      // the engine's frame that finished warming
};
Page g_page;

class PageRenderer : public Renderer {
public:
    void drawFrame(Director& d) override {
        g_page.fit();
        if (g_page.gl) g_page.gl->drawToCanvas(d);
    }
    bool screenshot(Director& d, const std::string& path, std::string& error) override {
        std::string url = g_page.gl ? g_page.gl->screenshot(d) : std::string();
        if (url.empty()) {
            error = "no WebGL to draw the frame with";
            return false;
        }
        pw_keep_shot(path.c_str(), url.c_str());
        return true;
    }
};

// ---------------------------------------------------------------- input
// Every finger down on the picture is its own touch, the mouse's main button
// one more; a finger is the engine's by the lowest number no finger down has,
// as a phone numbers its pointers. A press in the borders is no touch at all,
// and a drag that leaves the design area goes on along its edge.
class Touches {
public:
    void began(long id, double cx, double cy) {
        if (find(id)) return;
        Vec2 design;
        if (!toDesign(cx, cy, false, design)) return;  // in the borders
        int finger = 0;
        while (std::any_of(down_.begin(), down_.end(), [&](const Down& d) { return d.finger == finger; })) ++finger;
        down_.push_back({id, finger, design});
        director().queueTouchBegan(design, finger);
    }
    void moved(long id, double cx, double cy) {
        Down* d = find(id);
        if (!d) return;
        Vec2 design;
        toDesign(cx, cy, true, design);
        if (design == d->last) return;
        d->last = design;
        director().queueTouchMoved(design, d->finger);
    }
    void ended(long id, double cx, double cy) {
        Down* d = find(id);
        if (!d) return;
        toDesign(cx, cy, true, d->last);
        director().queueTouchEnded(d->last, d->finger);
        down_.erase(down_.begin() + (d - down_.data()));
    }
    void lost() {  // the page hidden with fingers down: none may stay down
        for (const Down& d : down_) director().queueTouchEnded(d.last, d.finger);
        down_.clear();
    }

private:
    struct Down {
        long id;     // the browser's
        int finger;  // the engine's
        Vec2 last;
    };
    Down* find(long id) {
        for (Down& d : down_)
            if (d.id == id) return &d;
        return nullptr;
    }
    static bool toDesign(double cx, double cy, bool clamp, Vec2& design) {
        if (!g_page.view) return false;
        g_page.fit();
        Vec2 p;
        pw_canvas_point(cx, cy, &p.x, &p.y);
        if (clamp) {
            const Rect vp = g_page.view->viewport();
            p = {std::clamp(p.x, vp.minX(), vp.maxX()), std::clamp(p.y, vp.minY(), vp.maxY())};
        }
        return g_page.view->windowToDesign(p, design);
    }
    std::vector<Down> down_;
};
Touches g_touch;
constexpr long kMouse = -1;  // touch identifiers are never negative
bool g_hidden = false;

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) g_touch.began(t.identifier, t.clientX, t.clientY);
        else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) g_touch.moved(t.identifier, t.clientX, t.clientY);
        else g_touch.ended(t.identifier, t.clientX, t.clientY);
    }
    return EM_TRUE;  // no scrolling or zooming of the page, and no mouse events made up after it
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) g_touch.began(kMouse, e->clientX, e->clientY);
    else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) g_touch.moved(kMouse, e->clientX, e->clientY);
    else g_touch.ended(kMouse, e->clientX, e->clientY);
    return EM_TRUE;
}

EM_BOOL onKey(int, const EmscriptenKeyboardEvent* e, void*) {
    if (std::strcmp(e->key, "Escape") != 0) return EM_FALSE;
    director().queueKeyReleased(KeyCode::Back);
    return EM_TRUE;
}

// The game is away (in the background) while the page is hidden or covered.
bool g_covered = false;
void setAway(bool hidden, bool covered) {
    const bool was = g_hidden || g_covered, now = hidden || covered;
    g_hidden = hidden;
    g_covered = covered;
    Application* app = Application::instance();
    if (now && !was) {
        g_touch.lost();
        if (app) app->applicationDidEnterBackground();
    } else if (!now && was) {
        if (app) app->applicationWillEnterForeground();
    }
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    setAway(e->hidden != 0, g_covered);
    return EM_FALSE;
}

void listen() {
    static bool listening = false;
    if (listening) return;
    listening = true;
    const char* canvas = "#canvas";
    emscripten_set_touchstart_callback(canvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(canvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(canvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(canvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_mousedown_callback(canvas, nullptr, EM_TRUE, onMouse);
    // Moves and releases outside the canvas still belong to a press that began on it.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onMouse);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    pw_listen_back();
}

// ---------------------------------------------------------------- the loop
// What the loop saw, for window.playday.stats: each animation frame's work (its
// engine steps and its drawing; not the browser's compositing, which follows).
struct Stats {
    long frames = 0, steps = 0;
    double workMs = 0, slowestMs = 0, firstMs = 0, behindMs = 0;
    double slowestStepsMs = 0, slowestDrawMs = 0, slowestDecodeMs = 0, slowestUploadMs = 0, slowestAheadMs = 0;
    double slowestTextMs = 0;
    int slowestTextures = 0;
    uint64_t slowestFrame = 0;
    size_t peakHeap = 0, peakTextures = 0;
    uint64_t peakTexturesFrame = 0;
    double lastPublished = 0;

    void record(double stepsMs, double drawMs, double aheadMs, int stepped) {
        const double ms = stepsMs + drawMs + aheadMs;
        steps += stepped;
        if (++frames == 1) firstMs = ms;  // the first: every texture of the first screen made
        else {
            workMs += ms;
            if (ms > slowestMs) {
                slowestMs = ms;
                slowestStepsMs = stepsMs;
                slowestDrawMs = drawMs;
                slowestAheadMs = aheadMs;
                slowestDecodeMs = g_page.gl ? g_page.gl->decodeMs() : 0;
                slowestUploadMs = g_page.gl ? g_page.gl->uploadMs() : 0;
                slowestTextMs = g_page.gl ? g_page.gl->textMs() : 0;
                slowestTextures = g_page.gl ? g_page.gl->stats().texturesMade + g_page.gl->stats().textsMade : 0;
                slowestFrame = director().frameCount();
            }
        }
        peakHeap = std::max(peakHeap, emscripten_get_heap_size());
        const size_t tex = g_page.gl ? g_page.gl->textureBytes() : 0;
        if (tex > peakTextures) {
            peakTextures = tex;
            peakTexturesFrame = director().frameCount();
        }
    }
    // In the order library.js names them.
    void publish() {
        const double v[] = {static_cast<double>(frames), static_cast<double>(steps), behindMs, firstMs,
                            frames > 1 ? workMs / static_cast<double>(frames - 1) : 0, slowestMs, slowestStepsMs,
                            slowestDrawMs, static_cast<double>(slowestTextures), static_cast<double>(slowestFrame),
                            static_cast<double>(peakHeap), static_cast<double>(peakTextures),
                            static_cast<double>(peakTexturesFrame), slowestDecodeMs, slowestUploadMs,
                            slowestAheadMs, static_cast<double>(g_page.pictures->takenAhead()),
                            static_cast<double>(g_page.pictures->takenUndecoded()),
                            static_cast<double>(g_page.layoutReads),
                            static_cast<double>(g_page.pictures->decodedByWorkers()),
                            static_cast<double>(g_page.pictures->waitedFor()), slowestTextMs,
                            static_cast<double>(g_page.gl ? g_page.gl->longTextsHere() : 0),
                            static_cast<double>(g_page.resizes), static_cast<double>(g_page.resizesAfterDrawing),
                            g_page.slowestResizeMs, static_cast<double>(g_page.warm ? g_page.warm->done() : 0),
                            g_page.warm && g_page.warm->finished() ? 1.0 : 0.0,
                            static_cast<double>(g_page.warmedFrame),
                            static_cast<double>(g_page.pictures->handOffsPutOff())};
        pw_stats(v, static_cast<int>(sizeof v / sizeof v[0]));
    }
};
Stats g_stats;

struct Loop {
    std::function<bool()> beforeFrame;
    std::function<void()> onEnd;
    LoopOptions options;
    double last = -1, owed = kStepMs;  // the first frame at once
    bool drawnOnce = false;
    bool drawOwed = false;    // a frame that was due was not drawn: the next one draws
    bool inputWaits = false;  // beforeFrame has run; its step waits for the assets still coming
};

// While the page still brings packs of assets, a step that carries input (a touch,
// a key: what may open a screen whose files are not in yet) waits, and the game
// with it, until every pack is in; steps without input run on (the loading
// screen plays). Game time does not move while a step waits, so a scripted
// game's trace is the same however long the packs take.
enum class Step { Ran, Waits, Ended };
Step stepOnce(Loop* loop, Director& d) {
    if (!loop->inputWaits && !loop->beforeFrame()) return Step::Ended;
    loop->inputWaits = d.hasQueuedInput() && pw_assets_pending() > 0;
    if (loop->inputWaits) return Step::Waits;
    d.stepFrame();
    return Step::Ran;
}

void finish(Loop* loop) {
    Renderer* r = Engine::exists() ? Engine::current().parts().renderer.get() : nullptr;
    if (r) r->drawFrame(director());
    g_stats.publish();
    if (loop->onEnd) loop->onEnd();
    delete loop;
}

// One animation frame: the steps owed since the last, then one drawing.
EM_BOOL animationFrame(double now, void* user) {
    auto* loop = static_cast<Loop*>(user);
    if (!Engine::exists()) {
        delete loop;
        return EM_FALSE;
    }
    Director& d = director();
    const double start = pw_now();
    int steps = 0;
    g_page.pictures->beginFrame();
    if (g_page.audio) g_page.audio->loadArrived();
    if (loop->options.fast) {
        do {
            const Step s = stepOnce(loop, d);
            if (s == Step::Ended) {
                finish(loop);
                return EM_FALSE;
            }
            if (s == Step::Waits) break;
            ++steps;
        } while (pw_now() - start < kFastBudgetMs);
    } else {
        double elapsed = loop->last < 0 ? 0 : now - loop->last;
        loop->last = now;
        if (std::fabs(elapsed - kStepMs) < kJitterMs) elapsed = kStepMs;
        const double owed = loop->owed + elapsed;
        loop->owed = std::min(owed, kMaxCatchUp * kStepMs);
        g_stats.behindMs += owed - loop->owed;  // wall time the game did not catch up
        // Fixed steps: on a faster display some frames wait for the next step, on a slower one a frame runs two.
        while (loop->owed >= kStepMs - 1e-6) {
            const Step s = stepOnce(loop, d);
            if (s == Step::Ended) {
                finish(loop);
                return EM_FALSE;
            }
            if (s == Step::Waits) {
                loop->owed = 0;  // the game waits: no time to catch up afterwards
                break;
            }
            loop->owed -= kStepMs;
            ++steps;
        }
    }
    // Drawn after steps; and while the last frame stood in for one with pictures not ready, until it is whole.
    if (steps > 0 || !loop->drawnOnce || loop->drawOwed || (g_page.gl && g_page.gl->stats().held)) {
        const double stepped = pw_now();
        // The canvas gets other pixels (the window changed, or fewer pixels a design unit since the
        // display could not keep up): right after a drawn frame, making its new drawing buffer would
        // wait here for the GPU to finish that frame. This frame draws nothing; the next resizes and draws.
        const bool gpuFirst = g_page.drewLastFrame && g_page.resizeDue();
        if (!gpuFirst) {
            if (Renderer* r = Engine::current().parts().renderer.get()) r->drawFrame(d);
            loop->drawnOnce = true;
        }
        loop->drawOwed = gpuFirst;
        g_page.drewLastFrame = !gpuFirst;
        const double drawn = pw_now();
        // The first whole frame is up: decoding goes to the workers (fetched now, not before it).
        if (g_page.gl && g_page.gl->wholeShown()) g_page.pictures->startWorkers(g_page.pictureWorker, g_page.pictureWorkers);
        // The frame's spare time decodes what the new scenes named, before the frame that shows it.
        g_page.pictures->decodeAhead(drawn, kAheadBudgetMs, d.frameCount());
        // And, once the first screen is whole and every pack in, warms what later screens will call.
        if (g_page.warm && !g_page.warm->finished() && pw_now() - start < kWarmIfUnderMs && !gpuFirst &&
            g_page.gl && g_page.gl->wholeShown() && pw_assets_pending() == 0) {
            g_page.warm->step();
            if (g_page.warm->finished()) g_page.warmedFrame = d.frameCount();
        }
        const double end = pw_now();
        g_stats.record(stepped - start, drawn - stepped, end - drawn, steps);
        if (end - g_stats.lastPublished > 1000) {
            g_stats.lastPublished = end;
            g_stats.publish();
        }
    } else {
        g_page.drewLastFrame = false;
    }
    return EM_TRUE;
}

}  // namespace

// ---------------------------------------------------------------- public
void install(PlatformParts& parts, const WebOptions& o) {
    g_page.assetsRoot = o.assetsRoot;
    if (!g_page.warm)
        g_page.warm = std::make_unique<Warmup>(o.assetsRoot, []() -> const Node* {
            return Engine::exists() ? director().getRunningScene() : nullptr;
        });
    g_page.pictureWorker = o.pictureWorker;
    g_page.pictureWorkers = o.pictureWorkers;
    parts.assetsRoot = o.assetsRoot;
    auto audio = std::make_unique<WebAudio>();
    g_page.audio = audio.get();
    parts.audio = std::move(audio);
    if (pw_host_given()) parts.jni = std::make_unique<HostJni>();
    parts.pictures = pictureDecoder(g_page.pictures);
    if (!g_page.gl) g_page.gl = WebGL::open("#canvas", g_page.pictures, o.assetsRoot);
    parts.renderer = std::make_unique<PageRenderer>();
    parts.createView = [](const std::string& title, Size design) {
        g_page.design = design;
        g_page.pictures->setScreen(design.width, design.height);
        g_page.view = make<View>(title, design);
        g_page.fit();
        return g_page.view;
    };
    listen();
}

// The page covers the game with a picture of its own (index.html's "turn me sideways" while a
// phone is held upright): the game waits as in the background and goes on where it was.
extern "C" EMSCRIPTEN_KEEPALIVE void eng_web_covered(int covered) {
    pw_audio_covered(covered);
    setAway(g_hidden, covered != 0);
}

void publishTrace(const std::string& line) { pw_trace(line.c_str()); }
void publishError(const std::string& text) { pw_error(text.c_str()); }
void publishEnded() { pw_ended(); }
void offerFreshGame() { pw_game_over(); }

void runPageLoop(std::function<bool()> beforeFrame, std::function<void()> onEnd, LoopOptions o) {
    auto* loop = new Loop{std::move(beforeFrame), std::move(onEnd), o};
    emscripten_request_animation_frame_loop(animationFrame, loop);
}

std::string screenshotDataUrl() {
    if (!g_page.gl || !Engine::exists()) return {};
    return g_page.gl->screenshot(director());
}

}  // namespace eng::web

// The browser's back (library.js): the back key, as Escape is.
extern "C" EMSCRIPTEN_KEEPALIVE void pw_back() {
    if (eng::Engine::exists()) eng::director().queueKeyReleased(eng::KeyCode::Back);
}
