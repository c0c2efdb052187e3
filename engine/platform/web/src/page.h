// page.h - the JavaScript half's functions (library.js), as the C++ half calls them.
#pragma once

#include <cstddef>

extern "C" {
void pw_trace(const char* line);
void pw_error(const char* text);
void pw_warn(const char* text);
void pw_ended();
void pw_first_frame();
void pw_first_whole_frame();  // the first with every picture it shows
void pw_stats(const double* values, int n);  // the loop's figures, in the order library.js names them
double pw_now();
int pw_workers_given();  // the browser runs Web Workers
int pw_assets_pending();  // packs of the assets the page has not yet put into its files

void pw_audio_expect(int key);  // a sound loaded later: plays asked for wait for it
void pw_audio_fail(int key);    // ... and it did not come

int pw_layout_changed();  // the canvas's size on the screen may have changed since the last call
void pw_canvas_fit(int* w, int* h, float designW, float designH);
int pw_canvas_resize_due(float designW, float designH);  // a fit now would change the canvas's pixels
void pw_canvas_point(double clientX, double clientY, float* x, float* y);

char* pw_png_data_url(const unsigned char* rgba, int w, int h);  // malloc'd; the caller frees it
void pw_keep_shot(const char* name, const char* url);

void pw_audio_load(int key, const char* bytes, size_t n, const char* name);
void pw_audio_covered(int covered);  // silent while the page covers the game
void pw_music_play(int key, int loop);
void pw_music_volume(float v);
unsigned pw_effect_play(int key, int loop, float pitch, float pan, float gain);
void pw_effects_stop();

void pw_game_over();
void pw_listen_back();

int pw_host_given();
int pw_host_has(const char* method);
void pw_host_call(const char* method);
}
