// Engine speed: the per-frame update of a large animated scene against the same
// interpolation over a flat array and over structure-of-arrays with SSE2 (the
// floors), one whole headless frame of a screen-sized scene, and the engine's
// bulk corners (many timers, many children). Prints medians of repeated runs and
// the ratios.
#include <engine/engine.h>
#include <engine_headless/headless.h>

#include <benchmark/benchmark.h>
#include <emmintrin.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

int kSprites = 10000;
constexpr float kDt = 1.f / eng::kFramesPerSecond;

std::unique_ptr<eng::Engine> makeEngine() {
    eng::PlatformParts parts = eng::headless::parts({});
    parts.errorSink = [](const std::string&) {};
    return std::make_unique<eng::Engine>(std::move(parts));
}

// Each sprite: move, then scale, then rotate, one second each, for ever.
eng::ActionPtr cycle(int i) {
    const float k = float(i % 97);
    return eng::act::repeatForever(eng::act::seq(eng::act::moveTo(1, {k * 10, 768 - k * 5}),
                                                 eng::act::scaleTo(1, 1.5f), eng::act::rotateTo(1, 90)));
}

void BM_EngineUpdate(benchmark::State& state) {
    kSprites = int(state.range(0));
    auto engine = makeEngine();
    eng::Scene* scene = eng::Scene::create();
    eng::Layer* layer = eng::Layer::create();
    scene->addChild(layer);
    for (int i = 0; i < kSprites; ++i) {
        eng::Sprite* s = eng::Sprite::create("bench.png");
        s->setPosition(float(i % 1024), float(i % 768));
        layer->addChild(s);
        s->runAction(cycle(i));
    }
    eng::director().runWithScene(scene);
    for (auto _ : state) eng::director().stepFrame(kDt);
    state.counters["ns_per_node"] =
        benchmark::Counter(double(kSprites) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The floor: the same three phases interpolated over a flat array.
struct Flat {
    float x, y, sx, sy, rot;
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
            if (f.t >= 3) f.t -= 3;
            if (f.t < 1) {
                f.x = f.fromX + (f.toX - f.fromX) * f.t;
                f.y = f.fromY + (f.toY - f.fromY) * f.t;
            } else if (f.t < 2) {
                const float s = f.fromS + (1.5f - f.fromS) * (f.t - 1);
                f.sx = f.sy = s;
            } else {
                f.rot = f.fromR + (90 - f.fromR) * (f.t - 2);
            }
        }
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
    const size_t n = (size_t(kSprites) + 3) / 4 * 4;
    struct alignas(16) Lane {
        float v[4];
    };
    std::vector<Lane> x(n / 4), y(n / 4), s(n / 4), rot(n / 4), fromX(n / 4), fromY(n / 4), toX(n / 4), toY(n / 4),
        t(n / 4);
    for (size_t i = 0; i < n; ++i) {
        const int k = int(i) % 97, j = int(i);
        x[i / 4].v[i % 4] = fromX[i / 4].v[i % 4] = float(j % 1024);
        y[i / 4].v[i % 4] = fromY[i / 4].v[i % 4] = float(j % 768);
        toX[i / 4].v[i % 4] = float(k) * 10;
        toY[i / 4].v[i % 4] = 768 - float(k) * 5;
        s[i / 4].v[i % 4] = 1;
        rot[i / 4].v[i % 4] = t[i / 4].v[i % 4] = 0;
    }
    const __m128 dt = _mm_set1_ps(kDt), one = _mm_set1_ps(1), two = _mm_set1_ps(2), three = _mm_set1_ps(3);
    const __m128 half = _mm_set1_ps(0.5f), ninety = _mm_set1_ps(90);
    auto pick = [](__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); };
    for (auto _ : state) {
        for (size_t i = 0; i < n / 4; ++i) {
            __m128 tt = _mm_add_ps(_mm_load_ps(t[i].v), dt);
            tt = _mm_sub_ps(tt, _mm_and_ps(_mm_cmpge_ps(tt, three), three));
            _mm_store_ps(t[i].v, tt);
            const __m128 moving = _mm_cmplt_ps(tt, one), scaling = _mm_andnot_ps(moving, _mm_cmplt_ps(tt, two));
            const __m128 turning = _mm_cmpge_ps(tt, two);
            const __m128 fx = _mm_load_ps(fromX[i].v), fy = _mm_load_ps(fromY[i].v);
            const __m128 nx = _mm_add_ps(fx, _mm_mul_ps(_mm_sub_ps(_mm_load_ps(toX[i].v), fx), tt));
            const __m128 ny = _mm_add_ps(fy, _mm_mul_ps(_mm_sub_ps(_mm_load_ps(toY[i].v), fy), tt));
            _mm_store_ps(x[i].v, pick(moving, nx, _mm_load_ps(x[i].v)));
            _mm_store_ps(y[i].v, pick(moving, ny, _mm_load_ps(y[i].v)));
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
    layer->schedule("tenth", [&](float) { ++ticks; }, 0.1f);
    layer->schedule("second", [&](float) { ++ticks; }, 1.f);
    eng::TouchListener l;
    l.began = [&](const eng::Touch&) { return true; };
    l.ended = [&](const eng::Touch&) { ++ticks; };
    eng::director().addTouchListener(layer, l);
    eng::director().runWithScene(scene);
    for (auto _ : state) {
        eng::director().queueTouchBegan({10, 10});
        eng::director().queueTouchEnded({10, 10});
        eng::director().stepFrame(kDt);
    }
    benchmark::DoNotOptimize(ticks);
}

// The bulk corners, each a whole operation on n of a kind.
// n timers on one layer, each with its own key, then every one asked for again (re-armed).
void BM_ScheduleTimers(benchmark::State& state) {
    const int n = int(state.range(0));
    auto engine = makeEngine();
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back("timer_" + std::to_string(i));
    for (auto _ : state) {
        state.PauseTiming();
        eng::Layer* layer = eng::Layer::create();
        eng::Ptr<eng::Layer> keep(layer);
        state.ResumeTiming();
        for (int round = 0; round < 2; ++round)
            for (const std::string& k : keys) layer->scheduleOnce(k, [](float) {}, 1);
        benchmark::DoNotOptimize(layer);
        state.PauseTiming();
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
        for (int i = 0; i < n; ++i) parent->addChild(eng::Node::create(), n - i);
        benchmark::DoNotOptimize(parent->childAt(0));
        parent->removeAllChildren();
        keep.reset();
        eng::drainAutoreleasePool();
    }
}

BENCHMARK(BM_ScheduleTimers)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ChildrenFallingZ)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_EngineUpdate)->Arg(10000)->Arg(1000)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_FlatFloor)->Arg(10000)->Arg(1000)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_SoaFloor)->Arg(10000)->Arg(1000)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Keeps the medians so that the ratio can be printed after the table.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.aggregate_name == "median") {
                const std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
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
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* n : {"10000", "1000"}) {
        const double engine = reporter.perNode[std::string("BM_EngineUpdate/") + n];
        const double floor = reporter.perNode[std::string("BM_FlatFloor/") + n];
        const double soa = reporter.perNode[std::string("BM_SoaFloor/") + n];
        if (engine > 0 && floor > 0 && soa > 0)
            std::printf("\n%s sprites: engine update %.2f ns per node per frame (median); flat floor %.2f ns, ratio %.2f; "
                        "SSE2 structure-of-arrays floor %.2f ns, ratio %.2f (target <= 5)",
                        n, engine, floor, engine / floor, soa, engine / soa);
    }
    std::printf("\n");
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
