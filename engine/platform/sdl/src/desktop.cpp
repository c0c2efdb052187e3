// The window: the view the game asks for, the GPU renderer and the frame loop.
#include "audio.h"
#include "canvas.h"
#include "draw.h"
#include "input.h"
#include "x11.h"

#include "engine_sdl/desktop.h"

#include <engine/application.h>
#include <engine/director.h>
#include <engine/services.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace eng::sdl {

namespace {

constexpr double kStep = eng::kFrameSeconds;
constexpr double kClockJitter = 0.0005;  // a display's frame times wobble around 1/60 s by this much
constexpr int kMaxCatchUp = 4;           // frames run at once after a stall, at most
constexpr float kScreenShare = 0.9f;     // of the usable screen, at most, for a new window
constexpr int kOwnMappingBytes = 1 << 20;  // blocks this large get their own mapping (see desktopParts)

SDL_Rect toSdl(const Rect& r) {
    return {static_cast<int>(std::lround(r.minX())), static_cast<int>(std::lround(r.minY())),
            static_cast<int>(std::lround(r.size.width)), static_cast<int>(std::lround(r.size.height))};
}

struct Desktop;
Desktop* g_desktop = nullptr;  // the running engine's; one engine at a time

// One window for the running engine: SDL_Window, its renderer and their drawer.
struct Desktop {
    explicit Desktop(DesktopOptions o) : options(std::move(o)) {}
    ~Desktop() {
        drawer.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (g_desktop == this) g_desktop = nullptr;
    }

    View* openWindow(const std::string& title, Size design);
    std::string createRenderer();
    std::string softwareRenderer(const std::string& why);
    Size outputSize() const {
        int w = 0, h = 0;
        if (renderer) SDL_GetRendererOutputSize(renderer, &w, &h);
        return {static_cast<float>(w), static_cast<float>(h)};
    }
    float pixelRatio() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return w > 0 ? outputSize().width / static_cast<float>(w) : 1.f;
    }

    DesktopOptions options;
    bool video = false, vsync = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SceneDrawer> drawer;
    InputMapper input;  // outlives a loop: a touch or a minimise goes on into the next
};

// The GL driver's own name for what draws (GL_RENDERER), or empty when the
// renderer is not a GL one.
std::string glRendererName(SDL_Renderer* r) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return {};
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : std::string();
}

// Without a display server's direct rendering (an X server offering neither DRI3
// nor DRI2 nor NVIDIA's own GL, as Xvfb and VNC servers), Mesa's GL can only
// rasterise on the CPU: the GL driver need not even be loaded to know it. Empty
// when the display may have a GPU (the GL renderer then says).
std::string noDirectRendering(SDL_Window* w) {
    if (const char* soft = std::getenv("LIBGL_ALWAYS_SOFTWARE"); soft && *soft && std::strcmp(soft, "0") != 0)
        return "LIBGL_ALWAYS_SOFTWARE is set";
    if (xServerWithoutDirectRendering(w))
        return "the X server offers no direct rendering (no DRI3, DRI2 or NV-GLX): its GL would rasterise on the CPU";
    return {};
}


// The window's renderer: the GPU's, unless the GPU renderer is a rasteriser on
// the CPU (Mesa's llvmpipe or softpipe), where SDL's own software renderer draws
// the same frames with less work and without the GL driver's memory.
// PLAYDAY_RENDERER=gpu or =software forces either. Says which, and why.
std::string Desktop::createRenderer() {
    const char* forced = std::getenv("PLAYDAY_RENDERER");
    const std::string force = forced ? forced : "";
    if (force.empty()) {
        if (const std::string why = noDirectRendering(window); !why.empty()) return softwareRenderer(why);
    }
    if (force != "software") {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (renderer) {
            const std::string gl = glRendererName(renderer);
            SDL_RendererInfo info;
            const std::string name = SDL_GetRendererInfo(renderer, &info) == 0 && info.name ? info.name : "?";
            const std::string what = name + (gl.empty() ? "" : " on " + gl);
            if (force == "gpu") return "the GPU renderer (" + what + "), as PLAYDAY_RENDERER asks";
            if (!rasterisesOnTheCpu(gl)) return "the GPU renderer (" + what + ")";
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
            return softwareRenderer("the GPU renderer is " + gl + ", a rasteriser on the CPU");
        }
    }
    return softwareRenderer(force == "software" ? "as PLAYDAY_RENDERER asks" : std::string("no GPU renderer: ") + SDL_GetError());
}

std::string Desktop::softwareRenderer(const std::string& why) {
    // The window's pixels go straight to the display, not through a GL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    preferPixelFormat(SDL_PIXELFORMAT_ARGB8888);  // its own target's, which it blends from fastest
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return "SDL's software renderer (" + why + ")";
}

View* Desktop::openWindow(const std::string& title, Size design) {
    std::string why;
    if (!window && displayAvailable(why) && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        video = true;
        // A window as large as the design, or 4:3 within most of a smaller screen.
        int w = static_cast<int>(design.width), h = static_cast<int>(design.height);
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            const float k = std::min({1.f, usable.w * kScreenShare / w, usable.h * kScreenShare / h});
            w = static_cast<int>(w * k);
            h = static_cast<int>(h * k);
        }
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (window) {
            onDisplayLost(window, options.onDisplayLost);
            const std::string note = createRenderer();
            if (renderer) std::fprintf(stderr, "window: %s\n", note.c_str());
        }
        if (renderer) {
            SDL_RendererInfo info;
            vsync = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
            drawer = std::make_unique<SceneDrawer>(renderer, options.assetsRoot, true, false);
            PictureStore::shared()->setScreen(design);
            drawer->warmUp();
        } else {
            why = std::string("cannot open a window: ") + SDL_GetError();
        }
    }
    if (!renderer) {
        warning("no-window " + why);
        return make<View>(title, design);
    }
    SDL_SetWindowTitle(window, title.c_str());
    return make<View>(title, outputSize());
}

// Draws into the window; screenshots at the design size through the same drawer.
class WindowRenderer : public Renderer {
public:
    explicit WindowRenderer(std::shared_ptr<Desktop> d) : desk_(std::move(d)) {}

    void drawFrame(Director& d) override {
        if (!desk_->renderer) return;
        draw(d);
        SDL_RenderPresent(desk_->renderer);
    }

    // The frame, not yet presented; false when, not asked to draw always, it
    // would have drawn what the window shows already (and did not).
    bool draw(Director& d, bool always = true) {
        if (!desk_->renderer) return false;
        const Size out = desk_->outputSize();
        View* v = d.getView();
        if (v && !(v->getFrameSize() == out)) v->setFrameSize(out);
        const SDL_Rect vp = v ? toSdl(v->viewport())
                              : showAll(d.getWinSize(), static_cast<int>(out.width), static_cast<int>(out.height));
        return desk_->drawer->draw(d, vp, always);
    }

    bool screenshot(Director& d, const std::string& path, std::string& error) override {
        SDL_Renderer* r = desk_->renderer;
        if (!r || !SDL_RenderTargetSupported(r)) {
            // No window (yet), or one that cannot draw offscreen: the same drawing in memory.
            Canvas& canvas = designCanvas(canvas_, d, desk_->options.assetsRoot);
            canvas.draw(d);
            return savePng(canvas.surface(), path, error);
        }
        const Size design = d.getWinSize();
        const int w = static_cast<int>(design.width), h = static_cast<int>(design.height);
        SDL_Texture* target = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        SurfacePtr shot(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
        bool ok = target && shot && SDL_SetRenderTarget(r, target) == 0;
        if (ok) {
            desk_->drawer->drawWhole(d, showAll(design, w, h));  // what the window shows once its pictures are in
            ok = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0;
            SDL_SetRenderTarget(r, nullptr);
        }
        if (target) SDL_DestroyTexture(target);
        if (!ok) {
            error = std::string("cannot read the frame back: ") + SDL_GetError();
            return false;
        }
        return savePng(shot.get(), path, error);
    }

private:
    std::shared_ptr<Desktop> desk_;
    std::unique_ptr<Canvas> canvas_;
};

void toggleFullscreen(SDL_Window* w) {
    const bool full = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(w, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace

// ---------------------------------------------------------------- public
bool rasterisesOnTheCpu(const std::string& glRenderer) {
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (glRenderer.find(software) != std::string::npos) return true;
    return false;
}

bool displayAvailable(std::string& why) {
    // Once up, the video subsystem stays for the window that follows.
    static bool up = false;
    if (up) return true;
#ifdef __linux__
    // Without a display server SDL would end on a driver that shows nothing, after
    // the Wayland library has complained on stderr: say so plainly instead.
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        why = "no display to open a window on: neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = std::string("no display to open a window on: ") + SDL_GetError();
        return false;
    }
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "dummy" || driver == "offscreen" || SDL_GetNumVideoDisplays() < 1) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        why = "no display to open a window on: the video driver '" + driver + "' shows nothing";
        return false;
    }
    up = true;
    return true;
}

PlatformParts desktopParts(const DesktopOptions& o) {
#ifdef __GLIBC__
    // Textures (in the GL driver's memory, in this process) and decoded pictures come
    // and go a megabyte or more at a time. glibc raises its mmap threshold past the
    // first such block freed, after which they live on the heap and much of what is
    // freed stays resident. A fixed threshold gives them back when they go. One the
    // user set in the environment stands.
    if (!std::getenv("MALLOC_MMAP_THRESHOLD_")) mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
#endif
    auto desk = std::make_shared<Desktop>(o);
    g_desktop = desk.get();
    PlatformParts p;
    p.audio = mixerAudio(o.audio);
    p.pictures = pictureDecoder();
    p.renderer = std::make_unique<WindowRenderer>(desk);
    p.assetsRoot = o.assetsRoot;
    p.createView = [desk](const std::string& title, Size design) { return desk->openWindow(title, design); };
    return p;
}

namespace {
LoopStats g_stats;
constexpr double kBudgetMs = 1000.0 / eng::kFramesPerSecond;
constexpr size_t kOverBudgetKept = 50;
constexpr size_t kSlowestKept = 5;

// Work of one frame (input, the engine steps, drawing), without the wait for the display.
void record(const FrameWork& w) {
    const double ms = w.totalMs();
    g_stats.drawn += w.drawn;
    if (++g_stats.frames == 1) {
        g_stats.firstWorkMs = ms;
        return;
    }
    g_stats.totalWorkMs += ms;
    if (ms > g_stats.slowestWorkMs) {
        g_stats.slowestWorkMs = ms;
        g_stats.slowestFrame = w.frame;
        g_stats.slowest = w;
    }
    if (ms > kBudgetMs && g_stats.overBudget.size() < kOverBudgetKept) g_stats.overBudget.push_back(w);
    auto& few = g_stats.slowestFew;
    const auto at = std::find_if(few.begin(), few.end(), [ms](const FrameWork& f) { return f.totalMs() < ms; });
    if (few.size() < kSlowestKept || at != few.end()) {
        few.insert(at, w);
        if (few.size() > kSlowestKept) few.pop_back();
    }
}

void print(const char* what, const FrameWork& w) {
    std::fprintf(stderr,
                 "  %s frame %llu (%s): %.2f ms = input %.2f + steps %.2f + drawing %.2f (%d textures, %d texts "
                 "made) + handing to the driver %.2f\n",
                 what, static_cast<unsigned long long>(w.frame), w.scene.c_str(), w.totalMs(), w.inputMs, w.stepMs,
                 w.drawMs, w.texturesMade, w.textsMade, w.flushMs);
}

void report() {
    if (!std::getenv("PLAYDAY_FRAME_STATS") || g_stats.frames == 0) return;
    std::fprintf(stderr,
                 "frames: %llu (%llu drawn, the others showed nothing new); the first %.2f ms of work, the others "
                 "%.2f ms on average, the slowest %.2f ms (frame %llu)\n",
                 static_cast<unsigned long long>(g_stats.frames), static_cast<unsigned long long>(g_stats.drawn),
                 g_stats.firstWorkMs,
                 g_stats.frames > 1 ? g_stats.totalWorkMs / static_cast<double>(g_stats.frames - 1) : 0.0,
                 g_stats.slowestWorkMs, static_cast<unsigned long long>(g_stats.slowestFrame));
    std::fprintf(stderr, "textures: at most %.1f MiB at once (frame %llu); decoded pixels waiting for one: at most %.1f MiB\n",
                 static_cast<double>(g_stats.peakTextureBytes) / 1048576.0,
                 static_cast<unsigned long long>(g_stats.peakTextureFrame),
                 static_cast<double>(g_stats.peakWaitingBytes) / 1048576.0);
    if (g_stats.shownPixels > 0)
        std::fprintf(stderr, "drawn again: %.1f%% of the window's pixels a frame drawn, on average\n",
                     100.0 * g_stats.redrawnPixels / g_stats.shownPixels);
    for (size_t i = 0; i < g_stats.slowestFew.size(); ++i) print(i == 0 ? "slowest" : "next", g_stats.slowestFew[i]);
    for (const FrameWork& w : g_stats.overBudget) print("over 1/60 s:", w);
}

std::string sceneClass(const Director& d) {
    const Scene* s = d.getRunningScene();
    return s ? s->screenClass() : std::string("no scene");
}
}  // namespace

LoopStats lastLoopStats() { return g_stats; }

int runWindowLoop(std::function<bool()> beforeFrame) {
    g_stats = {};
    struct Report {
        ~Report() { report(); }
    } reportAtEnd;
    Desktop* desk = g_desktop;
    if (!Engine::exists() || !desk || !desk->window) {
        std::cerr << "no window to play in: create the engine with desktopParts() and launch the game first\n";
        return 1;
    }
    Director& d = director();
    InputMapper& input = desk->input;
    const Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    double owed = kStep;  // the first frame at once
    bool stepped = false, repaint = true;  // the first frame is drawn whatever it shows
    auto msSince = [freq](Uint64 t) {
        return static_cast<double>(SDL_GetPerformanceCounter() - t) * 1000.0 / static_cast<double>(freq);
    };
    for (;;) {
        FrameWork work;
        Uint64 phase = SDL_GetPerformanceCounter();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            View* v = d.getView();
            if (!v) continue;
            const InputAction a = input.translate(e, *v, desk->pixelRatio());
            Application* app = Application::instance();
            switch (a.kind) {
            case InputAction::TouchBegan: d.queueTouchBegan(a.design, a.finger); break;
            case InputAction::TouchMoved: d.queueTouchMoved(a.design, a.finger); break;
            case InputAction::TouchEnded:
                d.queueTouchEnded(a.design, a.finger);
                if (e.type == SDL_WINDOWEVENT)  // the focus lost: every pointer down lets go
                    for (InputAction more = input.letGo(); more.kind == InputAction::TouchEnded; more = input.letGo())
                        d.queueTouchEnded(more.design, more.finger);
                break;
            case InputAction::BackKey: d.queueKeyReleased(KeyCode::Back); break;
            case InputAction::ToggleFullscreen: toggleFullscreen(desk->window); break;
            case InputAction::Background:
                if (app) app->applicationDidEnterBackground();
                break;
            case InputAction::Foreground:
                if (app) app->applicationWillEnterForeground();
                repaint = true;
                break;
            case InputAction::Resized:
                v->setFrameSize(desk->outputSize());  // the next touch maps through the new letterbox
                repaint = true;
                break;
            case InputAction::Exposed: repaint = true; break;
            case InputAction::Close:
                d.end();
                d.stepFrame(static_cast<float>(kStep));  // the end takes effect (and is traced)
                return 0;
            case InputAction::None: break;
            }
        }

        work.inputMs = msSince(phase);
        phase = SDL_GetPerformanceCounter();
        const Uint64 now = phase;
        double elapsed = static_cast<double>(now - last) / static_cast<double>(freq);
        last = now;
        if (std::fabs(elapsed - kStep) < kClockJitter) elapsed = kStep;
        owed = std::min(owed + elapsed, kMaxCatchUp * kStep);
        // Fixed steps: on a faster display some passes wait for the next step, on a slower one a pass runs two.
        while (owed >= kStep - 1e-9) {
            owed -= kStep;
            if (!beforeFrame()) return 0;
            if (d.stepFrame(static_cast<float>(kStep))) stepped = true;
            if (d.hasEnded()) return 0;
        }
        work.stepMs = msSince(phase);
        // A frame is built after every engine step, and drawn unless it would show
        // what the window shows already; the window's own needs (shown again,
        // resized, uncovered) draw it always.
        const bool build = (stepped || repaint) && !input.minimised();
        bool presented = false;
        if (build) {
            phase = SDL_GetPerformanceCounter();
            Renderer* r = Engine::current().parts().renderer.get();
            auto* window = dynamic_cast<WindowRenderer*>(r);
            if (window) {
                presented = window->draw(d, repaint);
                work.drawn = presented;
                work.drawMs = msSince(phase);
                phase = SDL_GetPerformanceCounter();
                SDL_RenderFlush(desk->renderer);  // the drawing handed to the driver; presenting (waiting) comes after
                work.flushMs = msSince(phase);
                const DrawStats& ds = desk->drawer->stats();
                if (presented) {
                    const Size out = desk->outputSize();
                    g_stats.redrawnPixels += static_cast<double>(ds.redrawnPixels);
                    g_stats.shownPixels += static_cast<double>(out.width) * static_cast<double>(out.height);
                }
                work.texturesMade = ds.texturesMade;
                work.textsMade = ds.textsMade;
                if (ds.textureBytes > g_stats.peakTextureBytes) {
                    g_stats.peakTextureBytes = ds.textureBytes;
                    g_stats.peakTextureFrame = d.frameCount();
                }
                g_stats.peakWaitingBytes = std::max(g_stats.peakWaitingBytes, ds.waitingBytes);
            } else if (r) {
                r->drawFrame(d);
                work.drawn = true;
                work.drawMs = msSince(phase);
            }
            work.frame = d.frameCount();
            work.scene = sceneClass(d);
            record(work);
            if (window && presented) SDL_RenderPresent(desk->renderer);
            stepped = repaint = false;
        }
        // Presenting waits for the display when it can; otherwise wait here for the next step.
        if (!(presented && desk->vsync)) {
            const double wait = kStep - owed;
            if (wait > 0.001) SDL_Delay(static_cast<Uint32>(wait * 1000));
        }
    }
}

}  // namespace eng::sdl
