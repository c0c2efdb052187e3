// Engine speed: the per-frame update of a large animated scene against the same
// interpolation over a flat array and over structure-of-arrays with SSE2 (the
// floors), one whole headless frame of a screen-sized scene, and the engine's
// bulk corners (many timers, many children). Prints medians of repeated runs and
// the ratios.
#include <engine/engine.h>
#include <engine_draw/drawing.h>
#include <engine_headless/headless.h>

#include <benchmark/benchmark.h>
#include <emmintrin.h>
#include <malloc.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

int kSprites = 10000;
constexpr float kDt = 1.f / eng::kFramesPerSecond;

// The error sink throws its messages away, so whatever the engine reports there puts no console
// output into the timed loops.
std::unique_ptr<eng::Engine> makeEngine() {
    eng::PlatformParts parts = eng::headless::parts({});
    parts.errorSink = [](const std::string&) {};
    return std::make_unique<eng::Engine>(std::move(parts));
}

// Each sprite: move, then scale, then rotate, one second each, for ever.
eng::ActionPtr cycle(int i) {
    // k runs from 0 to 96, so the targets stay between (0, 768) and (960, 288). Sprite 100 has k =
    // 3 and heads for (30, 753).
    const float k = float(i % 97);
    return eng::act::repeatForever(eng::act::seq(eng::act::moveTo(1, {k * 10, 768 - k * 5}),
                                                 eng::act::scaleTo(1, 1.5f), eng::act::rotateTo(1, 90)));
}

// kSprites sprites on one layer, sprite i running actionFor(i), the scene running.
template <typename ActionFor>
void runAnimatedScene(ActionFor actionFor) {
    eng::Scene* scene = eng::Scene::create();
    eng::Layer* layer = eng::Layer::create();
    scene->addChild(layer);
    for (int i = 0; i < kSprites; ++i) {
        eng::Sprite* s = eng::Sprite::create("bench.png");
        s->setPosition(float(i % 1024), float(i % 768));
        layer->addChild(s);
        s->runAction(actionFor(i));
    }
    eng::director().runWithScene(scene);
}

void BM_EngineUpdate(benchmark::State& state) {
    kSprites = int(state.range(0));
    auto engine = makeEngine();
    runAnimatedScene(cycle);
    for (auto _ : state) eng::director().stepFrame(kDt);
    state.counters["ns_per_node"] =
        benchmark::Counter(double(kSprites) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Where the update's time goes: the scene of BM_EngineUpdate stepped frame by frame for
// cycles of three seconds, each frame timed by the thread's CPU clock. The medians (ns a
// node) of the frames of each phase in which no tween ends (moves, scales, rotations) and
// of those in which every sprite's tween ends (one in sixty), and those frames' share of
// the whole.
struct FrameSplit {
    double phase[3], ending, share;
};
FrameSplit splitFrames(int n, int cycles) {
    kSprites = n;
    auto engine = makeEngine();
    runAnimatedScene(cycle);
    auto now = [] {
        timespec t;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
    };
    std::vector<double> phase[3], ending;
    double total = 0, ends = 0;
    for (int f = 0; f < 180 * cycles; ++f) {
        const double start = now();
        eng::director().stepFrame(kDt);
        const double took = now() - start;
        total += took;
        if (f % 60 == 59) {
            ending.push_back(took);
            ends += took;
        } else if (f % 60 != 0) {  // the first frame of a phase is left out too
            phase[f % 180 / 60].push_back(took);
        }
    }
    auto median = [n](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2] / n;
    };
    return {{median(phase[0]), median(phase[1]), median(phase[2])}, median(ending), ends / total};
}

// The same sprites out of step: each starts its cycle up to three seconds late, so that
// some tween ends in every frame.
void BM_EngineUpdateStaggered(benchmark::State& state) {
    kSprites = int(state.range(0));
    auto engine = makeEngine();
    runAnimatedScene([](int i) { return eng::act::seq(eng::act::delay(float(i % 180) / 60), cycle(i)); });
    for (int i = 0; i < 180; ++i) eng::director().stepFrame(kDt);  // every cycle under way
    for (auto _ : state) eng::director().stepFrame(kDt);
    state.counters["ns_per_node"] =
        benchmark::Counter(double(kSprites) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The floor: the same three phases interpolated over a flat array.
struct Flat {
    float x, y, sx, sy, rot;
    // Only the move has its targets here. Scale and rotation end at 1.5 and 90 for every sprite,
    // written into the loop, and must match cycle() for the comparison to hold.
    float fromX, fromY, toX, toY, fromS, fromR;
    float t;
};

void BM_FlatFloor(benchmark::State& state) {
    kSprites = int(state.range(0));
    std::vector<Flat> v(kSprites);
    for (int i = 0; i < kSprites; ++i) {
        const float k = float(i % 97);
        v[size_t(i)] = {float(i % 1024), float(i % 768), 1, 1, 0, float(i % 1024), float(i % 768), k * 10, 768 - k * 5, 1, 0, 0};
    }
    for (auto _ : state) {
        for (Flat& f : v) {
            f.t += kDt;
            // Subtracting 3 rather than setting 0 keeps the overshoot, so the cycle does not
            // drift. One subtraction is enough because a step is far shorter than 3 s.
            if (f.t >= 3) f.t -= 3;
            if (f.t < 1) {
                f.x = f.fromX + (f.toX - f.fromX) * f.t;
                f.y = f.fromY + (f.toY - f.fromY) * f.t;
            } else if (f.t < 2) {
                // At t = 1.5 this gives 1 + 0.5 * 0.5 = 1.25. Only the current phase writes; the
                // other fields keep their last values.
                const float s = f.fromS + (1.5f - f.fromS) * (f.t - 1);
                f.sx = f.sy = s;
            } else {
                f.rot = f.fromR + (90 - f.fromR) * (f.t - 2);
            }
        }
        // Nothing reads the results, so these two calls make the compiler treat the array as used
        // and carry out the stores in every iteration.
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_node"] =
        benchmark::Counter(double(kSprites) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The lowest floor: the same interpolation, each field in an array of its own, four
// sprites a step with SSE2 (the phases as masks, no branch).
void BM_SoaFloor(benchmark::State& state) {
    kSprites = int(state.range(0));
    // Rounded up to whole groups of four: 10,001 sprites would become 10,004. The padding is
    // computed too, though the counter divides by kSprites alone.
    const size_t n = (size_t(kSprites) + 3) / 4 * 4;
    // The aligned SSE loads and stores below need addresses that are multiples of 16.
    struct alignas(16) Lane {
        float v[4];
    };
    std::vector<Lane> x(n / 4), y(n / 4), s(n / 4), rot(n / 4), fromX(n / 4), fromY(n / 4), toX(n / 4), toY(n / 4),
        t(n / 4);
    for (size_t i = 0; i < n; ++i) {
        const int k = int(i) % 97, j = int(i);
        // Sprite i sits in group i / 4 at slot i % 4, so sprite 10 is slot 2 of group 2.
        x[i / 4].v[i % 4] = fromX[i / 4].v[i % 4] = float(j % 1024);
        y[i / 4].v[i % 4] = fromY[i / 4].v[i % 4] = float(j % 768);
        toX[i / 4].v[i % 4] = float(k) * 10;
        toY[i / 4].v[i % 4] = 768 - float(k) * 5;
        s[i / 4].v[i % 4] = 1;
        rot[i / 4].v[i % 4] = t[i / 4].v[i % 4] = 0;
    }
    const __m128 dt = _mm_set1_ps(kDt), one = _mm_set1_ps(1), two = _mm_set1_ps(2), three = _mm_set1_ps(3);
    const __m128 half = _mm_set1_ps(0.5f), ninety = _mm_set1_ps(90);
    // Takes a where the mask bits are set and b elsewhere, slot by slot. SSE2 has no blend
    // instruction, hence the and, andnot and or.
    auto pick = [](__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); };
    for (auto _ : state) {
        for (size_t i = 0; i < n / 4; ++i) {
            __m128 tt = _mm_add_ps(_mm_load_ps(t[i].v), dt);
            // The comparison gives all ones or zero in each slot, so the and yields 3 or 0 to
            // subtract: the flat loop's wrap without its branch.
            tt = _mm_sub_ps(tt, _mm_and_ps(_mm_cmpge_ps(tt, three), three));
            _mm_store_ps(t[i].v, tt);
            // andnot inverts its first operand, so scaling means not moving and below 2. Exactly
            // one of the three masks is set in a slot: at 1.5 only scaling, at exactly 2 only
            // turning.
            const __m128 moving = _mm_cmplt_ps(tt, one), scaling = _mm_andnot_ps(moving, _mm_cmplt_ps(tt, two));
            const __m128 turning = _mm_cmpge_ps(tt, two);
            const __m128 fx = _mm_load_ps(fromX[i].v), fy = _mm_load_ps(fromY[i].v);
            // Worked out for all four slots whatever their phase; pick then puts the old value
            // back where the sprite is not moving.
            const __m128 nx = _mm_add_ps(fx, _mm_mul_ps(_mm_sub_ps(_mm_load_ps(toX[i].v), fx), tt));
            const __m128 ny = _mm_add_ps(fy, _mm_mul_ps(_mm_sub_ps(_mm_load_ps(toY[i].v), fy), tt));
            _mm_store_ps(x[i].v, pick(moving, nx, _mm_load_ps(x[i].v)));
            _mm_store_ps(y[i].v, pick(moving, ny, _mm_load_ps(y[i].v)));
            // One array holds the scale for both axes, where the flat loop writes sx and sy.
            const __m128 ns = _mm_add_ps(one, _mm_mul_ps(half, _mm_sub_ps(tt, one)));
            _mm_store_ps(s[i].v, pick(scaling, ns, _mm_load_ps(s[i].v)));
            _mm_store_ps(rot[i].v, pick(turning, _mm_mul_ps(ninety, _mm_sub_ps(tt, two)), _mm_load_ps(rot[i].v)));
        }
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(s.data());
        benchmark::DoNotOptimize(rot.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_node"] =
        benchmark::Counter(double(kSprites) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One whole frame of a screen: 100 nodes with actions, a few timers, a touch a frame.
void BM_HeadlessFrame(benchmark::State& state) {
    auto engine = makeEngine();
    eng::Scene* scene = eng::Scene::create();
    eng::Layer* layer = eng::Layer::create();
    scene->addChild(layer);
    for (int i = 0; i < 100; ++i) {
        eng::Sprite* s = eng::Sprite::create("bench.png");
        layer->addChild(s);
        s->runAction(cycle(i));
    }
    int ticks = 0;
    layer->schedule("every_frame", [&](float) { ++ticks; }, 0);
    // At 1/60 s a step, 0.1 s spans about six steps and the next timer's 1 s about sixty.
    layer->schedule("tenth", [&](float) { ++ticks; }, 0.1f);
    layer->schedule("second", [&](float) { ++ticks; }, 1.f);
    eng::TouchListener l;
    l.began = [&](const eng::Touch&) { return true; };
    l.ended = [&](const eng::Touch&) { ++ticks; };
    eng::director().addTouchListener(layer, l);
    eng::director().runWithScene(scene);
    for (auto _ : state) {
        // Both halves of the tap are queued before the step, inside the timed loop, so their cost
        // counts towards the frame.
        eng::director().queueTouchBegan({10, 10});
        eng::director().queueTouchEnded({10, 10});
        eng::director().stepFrame(kDt);
    }
    benchmark::DoNotOptimize(ticks);
}

// ---------------------------------------------------------------- the drawing walk
// The walk from a scene of upright sprites to runs of quads, into a target that
// draws nothing: what the walk itself costs a sprite, against its floor. Two
// cases at each size: a picture's sprites together (four runs of quads, as a
// screen mostly has them), and the pictures alternating sprite by sprite (a run
// of quads each).
enum WalkOrder { kInRuns = 0, kAlternating = 1 };

class NullTarget : public eng::draw::DrawTarget {
public:
    eng::draw::TextureId makeTexture(const eng::draw::Pixels&, bool) override { return ++made_; }
    void freeTexture(eng::draw::TextureId) override {}
    void clear() override {}
    void setClip(const eng::draw::PixelRect*) override {}
    void fillBlack(const eng::draw::PixelRect&, uint8_t) override {}
    void drawQuads(eng::draw::TextureId, eng::draw::Blend, const eng::draw::Quad* q, size_t n) override {
        benchmark::DoNotOptimize(q);
        quads += n;
    }
    size_t quads = 0;

private:
    eng::draw::TextureId made_ = 0;
};

class SmallPictures : public eng::draw::PictureSource {
public:
    eng::draw::PixelsPtr take(const std::string&, bool, bool& notYet, std::string&) override {
        notYet = false;
        return std::make_unique<eng::draw::OwnedPixels>(32, 32);
    }
    void giveBack(const std::string&, eng::draw::PixelsPtr) override {}
};

class NoText : public eng::draw::TextSource {
public:
    std::string resolveFont(const std::string&, bool) override { return {}; }
    eng::draw::PixelsPtr render(const std::string&, int, const std::string&, int, eng::TextHAlign) override { return nullptr; }
};

// Four of the game's pictures, by name, in a fixed order.
std::vector<std::string> gamePictures() {
    std::vector<std::string> all;
    for (const auto& e : std::filesystem::directory_iterator(PLAYDAY_ASSETS)) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && name.size() > 4 && name.substr(name.size() - 4) == ".png") all.push_back(name);
    }
    std::sort(all.begin(), all.end());
    all.resize(std::min<size_t>(all.size(), 4));
    return all;
}

struct WalkSprite {
    float x, y, scale;
    int picture;
};

std::vector<WalkSprite> walkSprites(int n, int order) {
    std::vector<WalkSprite> v;
    uint32_t r = 12345;
    auto next = [&] {
        r = r * 1664525u + 1013904223u;
        return static_cast<float>(r >> 8) / 16777216.f;
    };
    for (int i = 0; i < n; ++i)
        v.push_back({next() * 900 + 50, next() * 650 + 50, 0.1f + 0.2f * next(), order == kInRuns ? i * 4 / n : i % 4});
    return v;
}

void BM_EngineWalk(benchmark::State& state) {
    const int n = int(state.range(0));
    eng::PlatformParts parts = eng::headless::parts({});
    parts.assetsRoot = PLAYDAY_ASSETS;
    parts.errorSink = [](const std::string&) {};
    eng::Engine engine(std::move(parts));
    const std::vector<std::string> pictures = gamePictures();
    eng::Scene* scene = eng::Scene::create();
    eng::Layer* layer = eng::Layer::create();
    scene->addChild(layer);
    for (const WalkSprite& w : walkSprites(n, int(state.range(1)))) {
        eng::Sprite* s = eng::Sprite::create(pictures[size_t(w.picture) % pictures.size()]);
        s->setPosition(w.x, w.y);
        s->setScale(w.scale);
        layer->addChild(s);
    }
    eng::View* view = eng::make<eng::View>("bench", eng::Size{1024, 768});
    eng::director().setView(view);
    view->setDesignResolutionSize(1024, 768, eng::ResolutionPolicy::ShowAll);
    eng::director().runWithScene(scene);
    NullTarget target;
    SmallPictures source;
    NoText text;
    eng::draw::SceneWalker walker(target, source, text, {});
    walker.draw(eng::director(), {0, 0, 1024, 768});  // its textures made
    for (auto _ : state) walker.draw(eng::director(), {0, 0, 1024, 768});
    state.counters["quads"] = double(walker.stats().quads);
    state.counters["runs"] = double(walker.stats().batches);
    state.counters["ns_per_node"] = benchmark::Counter(double(n) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The floor: each sprite's transform to target pixels, its four corners, the cull
// against the target and the quad appended, from a flat array; a new run of
// quads where the picture changes.
struct WalkFlat {
    float x, y, scale, w, h;
    eng::draw::TextureId tex;
};

void BM_WalkFloor(benchmark::State& state) {
    std::vector<WalkFlat> flat;
    for (const WalkSprite& w : walkSprites(int(state.range(0)), int(state.range(1))))
        flat.push_back({w.x, w.y, w.scale, 200, 150, eng::draw::TextureId(w.picture + 1)});
    std::vector<eng::draw::Quad> out;
    out.reserve(flat.size());
    struct Run {
        eng::draw::TextureId tex;
        size_t first, count;
    };
    std::vector<Run> runs;
    runs.reserve(flat.size());
    const eng::Affine toPixels{1, 0, 0, -1, 0, 768};
    for (auto _ : state) {
        out.clear();
        runs.clear();
        for (const WalkFlat& f : flat) {
            eng::Affine local{f.scale, 0, 0, f.scale, f.x - f.scale * f.w / 2, f.y - f.scale * f.h / 2};
            const eng::Affine m = toPixels * local;
            eng::draw::Quad q;
            const eng::Vec2 p[4] = {m.apply({0, 0}), m.apply({f.w, 0}), m.apply({f.w, f.h}), m.apply({0, f.h})};
            float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
            for (const eng::Vec2& c : p) {
                x0 = std::min(x0, c.x), x1 = std::max(x1, c.x), y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
            }
            if (x1 < 0 || y1 < 0 || x0 > 1024 || y0 > 768) continue;
            const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
            for (int k = 0; k < 4; ++k) q.corner[k] = {p[k].x, p[k].y, uv[k][0], uv[k][1]};
            q.shape = eng::draw::Quad::Shape::Upright;
            q.dst = {x0, y0, x1 - x0, y1 - y0};
            q.src = {0, 0, 32, 32};
            if (runs.empty() || runs.back().tex != f.tex) runs.push_back({f.tex, out.size(), 0});
            ++runs.back().count;
            out.push_back(q);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(runs.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_node"] = benchmark::Counter(double(flat.size()) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// ---------------------------------------------------------------- costs that stay
// n timers that do not fire (due in 30 years), on n nodes of a running scene: what
// an idle timer costs every frame.
void BM_IdleTimers(benchmark::State& state) {
    const int n = int(state.range(0));
    auto engine = makeEngine();
    eng::Scene* scene = eng::Scene::create();
    eng::Layer* layer = eng::Layer::create();
    scene->addChild(layer);
    for (int i = 0; i < n; ++i) {
        eng::Node* node = eng::Node::create();
        layer->addChild(node);
        node->scheduleOnce("Idle_Timer", [](float) {}, 1e9f);
    }
    eng::director().runWithScene(scene);
    for (auto _ : state) eng::director().stepFrame(kDt);
    state.counters["ns_per_node"] =
        benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Its floor: a clock and its due time in a flat array, each advanced and compared.
void BM_IdleTimerFloor(benchmark::State& state) {
    const int n = int(state.range(0));
    struct Clock {
        double elapsed, due;
    };
    std::vector<Clock> v(size_t(n), Clock{0, 1e9});
    int fired = 0;
    for (auto _ : state) {
        for (Clock& c : v) {
            c.elapsed += kDt;
            if (c.elapsed >= c.due) ++fired;
        }
        benchmark::DoNotOptimize(v.data());
    }
    benchmark::DoNotOptimize(fired);
    state.counters["ns_per_node"] =
        benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Bytes the heap has handed out, those of blocks it maps on their own (large arrays,
// the nodes' blocks' chunks) included.
size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// What one one-shot timer holds on the heap: n of them on n nodes, by the heap's own count.
size_t bytesPerOneShot(int n) {
    auto engine = makeEngine();
    std::vector<eng::Ptr<eng::Node>> nodes;
    for (int i = 0; i < n; ++i) nodes.emplace_back(eng::Node::create());
    eng::drainAutoreleasePool();
    const size_t before = heapInUse();
    for (auto& node : nodes) node->scheduleOnce("Open_Level", [](float) {}, 1);
    const size_t after = heapInUse();
    return (after - before) / size_t(n);
}

// What an animated sprite of the update benchmark holds on the heap, by the heap's own
// count after a frame: the sprite alone, and its running action (the action objects,
// the runner's entry and clock).
struct SpriteBytes {
    size_t sprite, action;
};
SpriteBytes bytesPerAnimatedSprite(int n) {
    auto engine = makeEngine();
    eng::Scene* scene = eng::Scene::create();
    eng::Layer* layer = eng::Layer::create();
    scene->addChild(layer);
    eng::director().runWithScene(scene);
    eng::director().stepFrame(kDt);
    const size_t start = heapInUse();
    std::vector<eng::Sprite*> sprites;
    for (int i = 0; i < n; ++i) {
        sprites.push_back(eng::Sprite::create("bench.png"));
        layer->addChild(sprites.back());
    }
    eng::director().stepFrame(kDt);
    const size_t bare = heapInUse();
    for (int i = 0; i < n; ++i) sprites[size_t(i)]->runAction(cycle(i));
    eng::director().stepFrame(kDt);
    const size_t animated = heapInUse();
    return {(bare - start) / size_t(n), (animated - bare) / size_t(n)};
}

// The same, in a child process that starts from this one's heap before any benchmark has run:
// the actions' pages that earlier cases leave behind would otherwise hold the sprites' actions
// and make them look smaller than a game's first screen finds them.
SpriteBytes bytesPerAnimatedSpriteFresh(int n) {
    int fds[2];
    if (pipe(fds) != 0) return bytesPerAnimatedSprite(n);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const SpriteBytes b = bytesPerAnimatedSprite(n);
        const ssize_t wrote = write(fds[1], &b, sizeof b);
        _exit(wrote == ssize_t(sizeof b) ? 0 : 1);
    }
    close(fds[1]);
    SpriteBytes b{0, 0};
    const bool read_whole = child > 0 && read(fds[0], &b, sizeof b) == ssize_t(sizeof b);
    close(fds[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    return read_whole ? b : bytesPerAnimatedSprite(n);
}

// The bulk corners, each a whole operation on n of a kind.
// n timers on one layer, each with its own key, then every one asked for again (re-armed).
void BM_ScheduleTimers(benchmark::State& state) {
    const int n = int(state.range(0));
    auto engine = makeEngine();
    std::vector<std::string> keys;
    // Built once, ahead of the loop, so that making the strings is not timed.
    for (int i = 0; i < n; ++i) keys.push_back("timer_" + std::to_string(i));
    for (auto _ : state) {
        state.PauseTiming();
        eng::Layer* layer = eng::Layer::create();
        // Holds a reference of its own to the layer until the timed part is over.
        eng::Ptr<eng::Layer> keep(layer);
        state.ResumeTiming();
        // The second round uses the same keys, so n = 10,000 means 20,000 timed calls. No frame is
        // stepped here, so the callbacks are not what is measured.
        for (int round = 0; round < 2; ++round)
            for (const std::string& k : keys) layer->scheduleOnce(k, [](float) {}, 1);
        benchmark::DoNotOptimize(layer);
        state.PauseTiming();
        // The reference goes first and the pool is drained after it, with the clock stopped, so
        // layers do not pile up from one iteration to the next.
        keep.reset();
        eng::drainAutoreleasePool();
        state.ResumeTiming();
    }
}

// n children added at falling z, then all removed.
void BM_ChildrenFallingZ(benchmark::State& state) {
    const int n = int(state.range(0));
    auto engine = makeEngine();
    for (auto _ : state) {
        eng::Node* parent = eng::Node::create();
        eng::Ptr<eng::Node> keep(parent);
        // z falls from n to 1, so each child belongs below all those added before it; for n = 3
        // the order of adding is 3, 2, 1.
        for (int i = 0; i < n; ++i) parent->addChild(eng::Node::create(), n - i);
        benchmark::DoNotOptimize(parent->childAt(0));
        parent->removeAllChildren();
        keep.reset();
        // Unlike the timers' benchmark, this one never pauses the clock: creating the nodes and
        // draining the pool are part of the time.
        eng::drainAutoreleasePool();
    }
}

BENCHMARK(BM_ScheduleTimers)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ChildrenFallingZ)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_EngineUpdate)->Arg(10000)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_EngineUpdateStaggered)->Arg(10000)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_FlatFloor)->Arg(10000)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_SoaFloor)->Arg(10000)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_IdleTimers)->Arg(10000)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_IdleTimerFloor)->Arg(10000)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_EngineWalk)->ArgsProduct({{10000, 1000}, {kInRuns, kAlternating}})->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_WalkFloor)->ArgsProduct({{10000, 1000}, {kInRuns, kAlternating}})->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Keeps the medians so that the ratio can be printed after the table.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.aggregate_name == "median") {
                // Put together from the function and its arguments only, because the full name
                // would also carry suffixes for the fixed iterations and repetitions, and main's
                // lookups would miss.
                const std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
                // Given in the unit the benchmark was registered with: milliseconds for the bulk
                // corners, microseconds for the headless frame. Changing a Unit() means changing
                // the text main prints.
                medians[name] = r.GetAdjustedRealTime();
                if (auto it = r.counters.find("ns_per_node"); it != r.counters.end()) perNode[name] = it->second.value * 1e9;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians, perNode;
};

}  // namespace

int main(int argc, char** argv) {
    // Repetitions of the engine and of the floors take turns, so that the machine's
    // moods fall on both sides of a ratio alike.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    bool given = false;
    for (char* a : args) given = given || std::string(a).rfind("--benchmark_enable_random_interleaving", 0) == 0;
    if (!given) args.push_back(interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    std::map<int, SpriteBytes> spriteBytes;
    for (const int n : {10000, 1000000}) spriteBytes[n] = bytesPerAnimatedSpriteFresh(n);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* n : {"10000", "1000", "1000000"}) {
        const double engine = reporter.perNode[std::string("BM_EngineUpdate/") + n];
        const double floor = reporter.perNode[std::string("BM_FlatFloor/") + n];
        const double soa = reporter.perNode[std::string("BM_SoaFloor/") + n];
        if (engine > 0 && floor > 0 && soa > 0)
            std::printf("\n%s sprites: engine update %.2f ns per node per frame (median); flat floor %.2f ns, ratio %.2f; "
                        "SSE2 structure-of-arrays floor %.2f ns, ratio %.2f (target <= 2.5)",
                        n, engine, floor, engine / floor, soa, engine / soa);
    }
    // A million sprites take a second a cycle: three cycles there.
    for (const int n : {1000, 10000, 1000000})
        if (reporter.perNode.count("BM_EngineUpdate/" + std::to_string(n))) {
            const FrameSplit f = splitFrames(n, n >= 1000000 ? 3 : 20);
            std::printf("\n%d sprites, frame by frame (medians, the thread's CPU clock): %.2f / %.2f / %.2f ns a node in "
                        "frames of moves / scales / rotations where no tween ends, %.2f ns in those where every "
                        "sprite's tween ends (one in sixty: %.0f %% of the time)",
                        n, f.phase[0], f.phase[1], f.phase[2], f.ending, 100 * f.share);
        }
    {
        const double engine = reporter.perNode["BM_EngineUpdateStaggered/10000"];
        const double soa = reporter.perNode["BM_SoaFloor/10000"];
        if (engine > 0 && soa > 0)
            std::printf("\n10000 sprites out of step (a tween ends in every frame): %.2f ns per node per frame (median); "
                        "ratio to the SSE2 floor %.2f",
                        engine, engine / soa);
    }
    std::printf("\n");
    for (const char* n : {"10000", "1000"})
        for (const int order : {kInRuns, kAlternating}) {
            const std::string key = std::string("/") + n + "/" + std::to_string(order);
            const double engine = reporter.perNode["BM_EngineWalk" + key], floor = reporter.perNode["BM_WalkFloor" + key];
            if (engine > 0 && floor > 0)
                std::printf("drawing walk, %s upright sprites, %s: %.2f ns a sprite (median); floor (transform, corners, "
                            "cull, append) %.2f ns, ratio %.2f (target <= 3)\n",
                            n, order == kInRuns ? "in runs of four pictures" : "pictures alternating", engine, floor,
                            engine / floor);
        }
    {
        const double idle = reporter.perNode["BM_IdleTimers/10000"], floor = reporter.perNode["BM_IdleTimerFloor/10000"];
        if (idle > 0 && floor > 0)
            std::printf("idle timers, 10,000 on as many nodes: %.2f ns a timer a frame (median); floor %.2f ns, ratio %.2f\n",
                        idle, floor, idle / floor);
        std::printf("a one-shot timer holds %zu bytes of heap (10,000 on as many nodes; the floor: %zu, a clock, "
                    "its due time and a call-back in place)\n",
                    bytesPerOneShot(10000), 2 * sizeof(double) + sizeof(void*) * 2);
    }
    // Where the floors' data lies: a floor that fits a cache measures the loop, not the memory.
    std::printf("caches of this machine:");
    for (const auto& c : benchmark::CPUInfo::Get().caches)
        if (c.type != "Instruction") std::printf(" L%d %s %d KiB;", c.level, c.type.c_str(), c.size / 1024);
    std::printf("\n");
    for (const int n : {10000, 1000000}) {
        const SpriteBytes b = spriteBytes[n];
        std::printf("an animated sprite holds %zu bytes of heap, %zu of them its running action (%d sprites)\n",
                    b.sprite + b.action, b.action, n);
    }
    for (const long n : {10000L, 1000L, 1000000L})
        std::printf("floors' data at %ld sprites: flat %ld KiB, structure-of-arrays %ld KiB\n", n,
                    n * long(sizeof(Flat)) / 1024, n * 9 * long(sizeof(float)) / 1024);
    for (const size_t n : {10000, 1000})
        std::printf("walk floor's data: %zu sprites x %zu bytes in, %zu bytes a quad out: %zu KiB\n", n, sizeof(WalkFlat),
                    sizeof(eng::draw::Quad), n * (sizeof(WalkFlat) + sizeof(eng::draw::Quad)) / 1024);
    std::printf("idle timer floor's data: 10,000 x 16 bytes: 156 KiB\n");
    for (const char* name : {"BM_ScheduleTimers", "BM_ChildrenFallingZ"})
        for (const char* n : {"10000", "100000"})
            if (auto it = reporter.medians.find(std::string(name) + "/" + n); it != reporter.medians.end())
                std::printf("%s %s: %.2f ms (median)\n",
                            std::string(name) == "BM_ScheduleTimers" ? "timers on one layer, each started and re-armed,"
                                                                     : "children added at falling z and all removed,",
                            n, it->second);
    if (reporter.medians.count("BM_HeadlessFrame"))
        std::printf("headless frame of 100 nodes, 3 timers, a tap: %.2f us median (target <= 10)\n",
                    reporter.medians["BM_HeadlessFrame"]);
    benchmark::Shutdown();
    return 0;
}
