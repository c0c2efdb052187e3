// Engine speed: the per-frame update of a large animated scene against the same
// interpolation over a flat array (the floor), and one whole headless frame of a
// screen-sized scene. Prints medians of repeated runs and the ratio.
#include <engine/engine.h>
#include <engine_headless/headless.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

int kSprites = 10000;
constexpr float kDt = 1.f / 60.f;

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

BENCHMARK(BM_EngineUpdate)->Arg(10000)->Arg(1000)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_FlatFloor)->Arg(10000)->Arg(1000)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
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
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* n : {"10000", "1000"}) {
        const double engine = reporter.perNode[std::string("BM_EngineUpdate/") + n];
        const double floor = reporter.perNode[std::string("BM_FlatFloor/") + n];
        if (engine > 0 && floor > 0)
            std::printf("\n%s sprites: engine update %.2f ns per node per frame (median), flat floor %.2f ns, ratio %.2f (target <= 5)",
                        n, engine, floor, engine / floor);
    }
    std::printf("\n");
    if (reporter.medians.count("BM_HeadlessFrame"))
        std::printf("headless frame of 100 nodes, 3 timers, a tap: %.2f us median (target <= 10)\n",
                    reporter.medians["BM_HeadlessFrame"]);
    benchmark::Shutdown();
    return 0;
}
