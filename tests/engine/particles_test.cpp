// Particle effects: the property-list parser on its own, then effects running in
// a headless engine (modes, emission, restart, the finished state, bad files).
#include "particle_config.h"

#include <engine/engine.h>
#include <engine/platform.h>
#include <engine_headless/headless.h>

#include <gtest/gtest.h>

#include <atomic>
#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <utility>

namespace {

namespace fs = std::filesystem;
using eng::ParticleConfig;
using eng::parseParticleConfig;

// ---------------------------------------------------------------- helpers
std::string plist(const std::string& body) {
    return "<plist version=\"1.0\">\n<dict>\n" + body + "</dict>\n</plist>\n";
}

// One <key>/<real> line per pair.
std::string reals(const std::vector<std::pair<std::string, double>>& keys) {
    // An empty list gives an empty string. Each pair ends in one newline, so the nth pair sits on
    // line n + 2 once plist() has wrapped it.
    std::string out;
    // std::to_string writes a double with six decimals, so 5000 goes out as 5000.000000 and counts
    // reach the parser as reals, not integers. Anything below about a millionth would be written
    // as zero.
    for (const auto& [k, v] : keys) out += "<key>" + k + "</key><real>" + std::to_string(v) + "</real>\n";
    return out;
}

// What a designer tool writes, with the XML trimmings a parser must live with.
const char* const kRepresentative = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<!-- a firework burst -->
<plist version="1.0">
<dict>
	<key>angle</key>	<real>90</real>
	<key>angleVariance</key> <real>  45.5 </real>
	<key>blendFuncDestination</key> <integer>1</integer>
	<key>blendFuncSource</key> <integer>770</integer>
	<key>duration</key> <real>0.25</real>
	<key>emitterType</key> <real>0</real>
	<key>finishColorAlpha</key> <real>0</real>
	<key>finishColorBlue</key> <real>0.1</real>
	<key>finishColorGreen</key> <real>0.2</real>
	<key>finishColorRed</key> <real>0.3</real>
	<key>finishColorVarianceAlpha</key> <real>0.01</real>
	<key>finishColorVarianceBlue</key> <real>0.02</real>
	<key>finishColorVarianceGreen</key> <real>0.03</real>
	<key>finishColorVarianceRed</key> <real>0.04</real>
	<key>finishParticleSize</key> <real>4</real>
	<key>finishParticleSizeVariance</key> <real>1.5</real>
	<key>gravityx</key> <real>-3</real>
	<key>gravityy</key> <real>-120</real>
	<key>maxParticles</key> <integer>300</integer>
	<key>maxRadius</key> <real>80</real>
	<key>maxRadiusVariance</key> <real>8</real>
	<key>minRadius</key> <real>5</real>
	<key>minRadiusVariance</key> <real>0.5</real>
	<key>particleLifespan</key> <real>1.5</real>
	<key>particleLifespanVariance</key> <real>0.5</real>
	<key>radialAcceleration</key> <real>-10</real>
	<key>radialAccelVariance</key> <real>2</real>
	<key>rotatePerSecond</key> <real>30</real>
	<key>rotatePerSecondVariance</key> <real>3</real>
	<key>rotationEnd</key> <real>270</real>
	<key>rotationEndVariance</key> <real>27</real>
	<key>rotationStart</key> <real>-90</real>
	<key>rotationStartVariance</key> <real>9</real>
	<key>sourcePositionVariancex</key> <real>12</real>
	<key>sourcePositionVariancey</key> <real>6</real>
	<key>sourcePositionx</key> <real>160</real>
	<key>sourcePositiony</key> <real>240</real>
	<key>speed</key> <real>+200</real>
	<key>speedVariance</key> <real>40</real>
	<key>startColorAlpha</key> <real>1</real>
	<key>startColorBlue</key> <real>0.9</real>
	<key>startColorGreen</key> <real>0.8</real>
	<key>startColorRed</key> <real>0.7</real>
	<key>startColorVarianceAlpha</key> <real>0.05</real>
	<key>startColorVarianceBlue</key> <real>0.06</real>
	<key>startColorVarianceGreen</key> <real>0.07</real>
	<key>startColorVarianceRed</key> <real>0.08</real>
	<key>startParticleSize</key> <real>32</real>
	<key>startParticleSizeVariance</key> <real>3.25</real>
	<key>tangentialAcceleration</key> <real>15</real>
	<key>tangentialAccelVariance</key> <real>1</real>
	<key>textureFileName</key> <string>spark&amp;glow &lt;1&gt;.png</string>
	<key>configName</key>
	<!-- unknown keys with any value are skipped -->
	<dict><key>nested</key><array><integer>1</integer><dict/><string>x</string></array></dict>
	<key>textureImageData</key> <data>H4sIAAAAAAAAA+3d</data>
	<key>absolutePosition</key> <false/>
</dict>
</plist>
)";

// ---------------------------------------------------------------- the parser
TEST(ParticleConfigParse, ReadsEveryKeyOfARepresentativeFile) {
    const auto r = parseParticleConfig(kRepresentative);
    // A failed parse leaves config empty and puts the reason in error. The assertion ends the test
    // here because the next lines dereference config.
    ASSERT_TRUE(r.config) << r.error;
    EXPECT_TRUE(r.warnings.empty());
    const ParticleConfig& c = *r.config;
    EXPECT_EQ(c.maxParticles, 300);
    EXPECT_EQ(c.emitterType, eng::EmitterType::Gravity);
    EXPECT_EQ(c.blendFuncSource, 770);
    EXPECT_EQ(c.blendFuncDestination, 1);
    EXPECT_EQ(c.textureFileName, "spark&glow <1>.png");
    EXPECT_DOUBLE_EQ(c.emissionRate, 200.0);  // 300 particles over a 1.5 s life

    // Pairs a key with the field it must fill. Colour channels are indexed red 0, green 1, blue 2,
    // alpha 3, and a key with Variance in its name goes to the variance half of the same field.
    // Only keys whose value is a <real> can stand here, because the loop below looks for that tag;
    // the count, blend factors and texture name are checked by hand above.
    const std::vector<std::pair<const char*, std::function<float(const ParticleConfig&)>>> floats = {
        {"angle", [](auto& k) { return k.angle.value; }},
        {"angleVariance", [](auto& k) { return k.angle.variance; }},
        {"duration", [](auto& k) { return k.duration; }},
        {"speed", [](auto& k) { return k.speed.value; }},
        {"speedVariance", [](auto& k) { return k.speed.variance; }},
        {"gravityx", [](auto& k) { return k.gravity.x; }},
        {"gravityy", [](auto& k) { return k.gravity.y; }},
        {"radialAcceleration", [](auto& k) { return k.radialAcceleration.value; }},
        {"radialAccelVariance", [](auto& k) { return k.radialAcceleration.variance; }},
        {"tangentialAcceleration", [](auto& k) { return k.tangentialAcceleration.value; }},
        {"tangentialAccelVariance", [](auto& k) { return k.tangentialAcceleration.variance; }},
        {"particleLifespan", [](auto& k) { return k.lifespan.value; }},
        {"particleLifespanVariance", [](auto& k) { return k.lifespan.variance; }},
        {"startParticleSize", [](auto& k) { return k.startSize.value; }},
        {"startParticleSizeVariance", [](auto& k) { return k.startSize.variance; }},
        {"finishParticleSize", [](auto& k) { return k.finishSize.value; }},
        {"finishParticleSizeVariance", [](auto& k) { return k.finishSize.variance; }},
        {"startColorRed", [](auto& k) { return k.startColor[0].value; }},
        {"startColorGreen", [](auto& k) { return k.startColor[1].value; }},
        {"startColorBlue", [](auto& k) { return k.startColor[2].value; }},
        {"startColorAlpha", [](auto& k) { return k.startColor[3].value; }},
        {"startColorVarianceRed", [](auto& k) { return k.startColor[0].variance; }},
        {"startColorVarianceGreen", [](auto& k) { return k.startColor[1].variance; }},
        {"startColorVarianceBlue", [](auto& k) { return k.startColor[2].variance; }},
        {"startColorVarianceAlpha", [](auto& k) { return k.startColor[3].variance; }},
        {"finishColorRed", [](auto& k) { return k.finishColor[0].value; }},
        {"finishColorGreen", [](auto& k) { return k.finishColor[1].value; }},
        {"finishColorBlue", [](auto& k) { return k.finishColor[2].value; }},
        {"finishColorAlpha", [](auto& k) { return k.finishColor[3].value; }},
        {"finishColorVarianceRed", [](auto& k) { return k.finishColor[0].variance; }},
        {"finishColorVarianceGreen", [](auto& k) { return k.finishColor[1].variance; }},
        {"finishColorVarianceBlue", [](auto& k) { return k.finishColor[2].variance; }},
        {"finishColorVarianceAlpha", [](auto& k) { return k.finishColor[3].variance; }},
        {"sourcePositionx", [](auto& k) { return k.sourcePosition.x; }},
        {"sourcePositiony", [](auto& k) { return k.sourcePosition.y; }},
        {"sourcePositionVariancex", [](auto& k) { return k.sourcePositionVariance.x; }},
        {"sourcePositionVariancey", [](auto& k) { return k.sourcePositionVariance.y; }},
        {"maxRadius", [](auto& k) { return k.maxRadius.value; }},
        {"maxRadiusVariance", [](auto& k) { return k.maxRadius.variance; }},
        {"minRadius", [](auto& k) { return k.minRadius.value; }},
        {"minRadiusVariance", [](auto& k) { return k.minRadius.variance; }},
        {"rotatePerSecond", [](auto& k) { return k.rotatePerSecond.value; }},
        {"rotatePerSecondVariance", [](auto& k) { return k.rotatePerSecond.variance; }},
        {"rotationStart", [](auto& k) { return k.rotationStart.value; }},
        {"rotationStartVariance", [](auto& k) { return k.rotationStart.variance; }},
        {"rotationEnd", [](auto& k) { return k.rotationEnd.value; }},
        {"rotationEndVariance", [](auto& k) { return k.rotationEnd.variance; }},
    };
    // Each key's value is read back from the file text itself, so the table cannot drift from it.
    const std::string text = kRepresentative;
    for (const auto& [key, get] : floats) {
        // The closing tag is part of the search, so that looking for angle cannot stop at
        // angleVariance.
        const size_t at = text.find("<key>" + std::string(key) + "</key>");
        ASSERT_NE(at, std::string::npos) << key;
        // Six is the length of <real>. The search runs on from the key to the next <real>, so a
        // key holding an <integer> would pick up a later key's value: blendFuncSource would read
        // the 0.25 of duration.
        const size_t open = text.find("<real>", at) + 6;
        // stof skips leading blanks and stops at the first character that is not part of the
        // number, so the padded 45.5 and the signed +200 of the sample need no trimming here.
        const float expected = std::stof(text.substr(open, text.find("</real>", open) - open));
        EXPECT_FLOAT_EQ(get(c), expected) << key;
    }
}

TEST(ParticleConfigParse, AbsentKeysKeepTheirDefaults) {
    // A lifespan of zero is accepted, while a negative one is an error in the table further down.
    // Both keys must be present, since a file lacking either is rejected.
    const auto r = parseParticleConfig(plist(reals({{"maxParticles", 10}, {"particleLifespan", 0}})));
    ASSERT_TRUE(r.config) << r.error;
    const ParticleConfig& c = *r.config;
    EXPECT_EQ(c.duration, -1);               // forever
    EXPECT_EQ(c.finishSize.value, -1);       // same as the start size
    EXPECT_EQ(c.startColor[3].value, 1);     // opaque white
    EXPECT_EQ(c.blendFuncDestination, 771);  // ordinary alpha blending
    EXPECT_EQ(c.emissionRate, 0);            // no lifespan: nothing to pace
    EXPECT_TRUE(c.textureFileName.empty());
}

TEST(ParticleConfigParse, ClampsTheParticleCountWithAWarning) {
    const auto r = parseParticleConfig(plist(reals({{"particleLifespan", 2}, {"maxParticles", 5000}})));
    ASSERT_TRUE(r.config) << r.error;
    EXPECT_EQ(r.config->maxParticles, eng::kParticleMaxParticles);
    // The rate comes from the clamped count, not the 5000 asked for: the cap divided by the two
    // seconds of life.
    EXPECT_DOUBLE_EQ(r.config->emissionRate, eng::kParticleMaxParticles / 2.0);
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0].rfind("4: maxParticles 5000", 0), 0u) << r.warnings[0];
}

// Gives an unknown key whose value is that many arrays inside one another, all on a single line,
// so that a depth error is reported on the line of the key. Zero levels would leave the key
// without a value.
std::string nested(int levels) {
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        open += "<array>";
        close += "</array>";
    }
    return "<key>deep</key>" + open + close + "\n";
}

TEST(ParticleConfigParse, RejectsMalformedInputWithLineAndReason) {
    const std::string ok = reals({{"maxParticles", 10}, {"particleLifespan", 1}});  // lines 3-4
    // One broken text and the beginning of the message it must give. Comparing only the beginning
    // leaves the tail of a message free to change.
    struct Case {
        const char* name;
        std::string text;
        const char* error;  // the whole "LINE: reason" starts with this
    };
    const Case cases[] = {
        {"empty file", "", "1: no <plist> element"},
        {"text only", "hello", "1: unexpected text before <plist>"},
        {"truncated in a value", "<plist>\n<dict>\n<key>maxParticles</key><real>1", "3: end of file inside <real>"},
        {"truncated in a tag", "<plist>\n<dict>\n<key>speed</key><re", "3: <re never closed"},
        {"truncated after the dict", "<plist><dict>\n" + ok + "</dict>", "4: end of file inside <plist>"},
        {"unclosed comment", "<plist>\n<!-- no end", "2: comment never closed"},
        {"mismatched end tag", plist(ok + "<key>a</key><array></dict>\n"), "5: </dict> closes <array>"},
        {"root is not a plist", "<dict></dict>", "1: expected <plist>, got <dict>"},
        {"value without key", plist(ok + "<real>1</real>\n"), "5: expected <key> in <dict>, got <real>"},
        {"key without value", plist(ok + "<key>speed</key>\n"), "6: key 'speed' has no value"},
        {"stray text in dict", plist(ok + "speed 3\n"), "5: unexpected text in <dict>"},
        {"string for a number", plist(ok + "<key>speed</key><string>fast</string>\n"),
         "5: key 'speed' needs a number, got <string>"},
        {"boolean for a number", plist(ok + "<key>angle</key><true/>\n"), "5: key 'angle' needs a number, got <true/>"},
        {"number for the texture", plist(ok + "<key>textureFileName</key><real>1</real>\n"),
         "5: key 'textureFileName' needs a <string>"},
        {"not a number", plist(ok + "<key>speed</key><real>12abc</real>\n"), "5: key 'speed': '12abc' is not a number"},
        {"fraction as integer", plist(ok + "<key>speed</key><integer>1.5</integer>\n"),
         "5: key 'speed': '1.5' is not an integer"},
        {"empty number", plist(ok + "<key>speed</key><real/>\n"), "5: key 'speed': empty number"},
        {"NaN", plist(ok + "<key>speed</key><real>nan</real>\n"), "5: key 'speed': NaN or infinite"},
        {"infinity", plist(ok + "<key>speed</key><real>-inf</real>\n"), "5: key 'speed': NaN or infinite"},
        {"beyond double", plist(ok + "<key>speed</key><real>1e999</real>\n"), "5: key 'speed': '1e999' is out of range"},
        {"huge number", plist(ok + "<key>gravityy</key><real>3e9</real>\n"), "5: key 'gravityy': 3e+09 is beyond"},
        {"huge integer", plist(ok + "<key>maxParticles</key><integer>99999999999999999999</integer>\n"),
         "5: key 'maxParticles': 1e+20 is beyond"},
        {"negative count", plist(reals({{"maxParticles", -1}, {"particleLifespan", 1}})),
         "3: maxParticles -1 is not a whole number"},
        {"negative lifespan", plist(reals({{"maxParticles", 1}, {"particleLifespan", -1}})),
         "4: particleLifespan must not be negative"},
        {"unknown emitter type", plist(ok + "<key>emitterType</key><integer>2</integer>\n"),
         "5: emitterType 2 is neither 0"},
        {"bad blend factor", plist(ok + "<key>blendFuncSource</key><integer>5</integer>\n"),
         "5: blendFuncSource 5 is not a GL blend factor"},
        {"missing count", plist(reals({{"particleLifespan", 1}})), "4: missing key maxParticles"},
        {"missing lifespan", plist(reals({{"maxParticles", 1}})), "4: missing key particleLifespan"},
        {"unknown entity", plist(ok + "<key>textureFileName</key><string>&nbsp;</string>\n"),
         "5: unknown entity &nbsp;"},
        {"bare ampersand", plist(ok + "<key>textureFileName</key><string>a & b</string>\n"),
         "5: '&' does not start an entity"},
        {"bad character reference", plist(ok + "<key>textureFileName</key><string>&#xD800;</string>\n"),
         "5: bad character reference"},
        {"deep nesting", plist(ok + nested(40)), "5: nesting deeper than 32 levels"},
        {"two values in plist", "<plist><dict/><dict/></plist>", "1: <plist> holds more than one value"},
        {"content after plist", plist(ok) + "<dict/>", "7: content after </plist>"},
        {"too big", std::string(eng::kParticleFileMaxBytes + 1, ' '), "1: file of 1048577 bytes is above the limit"},
    };
    // A rejected text must yield the error alone: no half-filled config, and no warnings beside
    // it.
    for (const Case& c : cases) {
        const auto r = parseParticleConfig(c.text);
        EXPECT_FALSE(r.config) << c.name;
        EXPECT_TRUE(r.warnings.empty()) << c.name;
        EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << c.name << ": got \"" << r.error << "\"";
    }
    // The counterpart of the deep nesting case: <plist> and <dict> take two levels, so 30 arrays
    // reach exactly the 32 allowed. Without it, a parser that refused all nesting would pass the
    // table.
    EXPECT_TRUE(parseParticleConfig(plist(ok + nested(30))).config) << "the deepest file allowed";
}

TEST(ParticleConfigParse, EveryTruncationOfAGoodFileIsAnError) {
    const std::string text = kRepresentative;
    // Eight is the length of </plist>. The newline after it is left out, because a file cut just
    // there is still complete and would not be an error.
    const size_t end = text.rfind("</plist>") + 8;
    // Runs from the empty text up to the one lacking only the final angle bracket, so cuts fall
    // inside the declaration, comments, entities, tags and values alike.
    for (size_t n = 0; n < end; ++n) {
        // The view shares the full text, so the bytes after the cut are the rest of a good file. A
        // parser that reads past the given length, or waits for a terminating zero, would succeed
        // here and fail the test.
        const auto r = parseParticleConfig(std::string_view(text).substr(0, n));
        ASSERT_FALSE(r.config) << "cut at " << n;
        ASSERT_FALSE(r.error.empty()) << "cut at " << n;
    }
    // The shortest complete text parses, which shows that the loop stopped at the right place and
    // that the errors came from the cuts.
    EXPECT_TRUE(parseParticleConfig(std::string_view(text).substr(0, end)).config);
}

// ---------------------------------------------------------------- effects in a running engine
// Counts the director's calls, to see when an effect stops asking for frames.
class CountingEffect : public eng::ParticleSystem {
public:
    using ParticleSystem::ParticleSystem;
    // Counts first, then hands over to the real update, so the effect behaves like a plain one.
    // The inherited constructors let add() build it from a file name in the same way.
    void update(float dt) override {
        ++updates;
        ParticleSystem::update(dt);
    }
    // Tests compare readings taken at two moments, or against zero for an effect that must not run
    // at all.
    int updates = 0;
};

// Gives each test a headless engine with a running scene, whose assets folder is a new temporary
// directory. A test writes property lists there, hangs effects on the scene, steps frames by hand
// and then looks at the particles or at the collected trace. Nothing moves between calls to
// frames(), so results depend on frame counts and not on the clock.
class ParticleEffects : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test gets its own folder: the config cache lives as long as the process.
        static std::atomic<int> serial{0};
        // The process id keeps test processes running side by side apart, and the serial number
        // does the same for tests within one process.
        dir_ = fs::path(::testing::TempDir()) / ("particles_test_" + std::to_string(::getpid()) + "_" +
                                                 std::to_string(serial++));
        fs::create_directories(dir_);
        eng::headless::Options o;
        // File names passed to add() and loadParticleConfig() are looked up below this folder,
        // which is why write() puts its files there.
        o.assetsRoot = dir_.string();
        eng::PlatformParts parts = eng::headless::parts(o);
        // The sink holds a pointer to the fixture and may be called as long as the engine lives.
        // TearDown destroys the engine while trace_ still exists. Both sinks have to be set before
        // parts is moved into the engine.
        parts.traceSink = [this](const std::string& line) { trace_.push_back(line); };
        parts.errorSink = [](const std::string&) {};
        // The engine comes before the scene and the director calls, which work on the running
        // engine.
        engine_ = std::make_unique<eng::Engine>(std::move(parts));
        scene_ = eng::Scene::create();
        eng::director().runWithScene(scene_);
        // One frame passes before the test body starts, so effects are added to a scene that is
        // already running.
        frames(1);
    }
    void TearDown() override {
        // The engine goes first, while the folder it reads from and the trace it writes to are
        // still there. scene_ is not used after this.
        engine_.reset();
        fs::remove_all(dir_);
    }

    void write(const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before an effect opens it. Binary mode keeps line ends and zero bytes as given, and an
        // existing file of that name is replaced.
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    template <class T = eng::ParticleSystem>
    T* add(const std::string& name) {
        // The effect has to hang on the running scene for stepFrame() to reach it. Callers use the
        // returned pointer to look at the effect and never delete it.
        T* p = eng::make<T>(name);
        scene_->addChild(p);
        return p;
    }
    // The particle of a one-particle effect of these keys, after `frameCount` frames.
    eng::Particle runOne(const std::string& name, std::vector<std::pair<std::string, double>> keys, int frameCount) {
        // keys is a copy, so the caller's list stays as it was. The caller must supply
        // particleLifespan, and it should outlast frameCount: with no duration key the emission
        // goes on forever, and a second particle would take the place of one that had died.
        keys.push_back({"maxParticles", 1});
        write(name, plist(reals(keys)));
        auto* e = add(name);
        // Results are cached by file, so a name used twice in one test would run the first set of
        // keys again.
        frames(frameCount);
        // A fatal assertion cannot be used in a function that returns a value. The check therefore
        // only records the failure, and the next line returns an empty particle instead of reading
        // from an empty list.
        EXPECT_EQ(e->particleCount(), 1u) << name;
        return e->particleCount() ? e->particles()[0] : eng::Particle{};
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) eng::director().stepFrame();
    }
    std::vector<std::string> warnings() const {
        std::vector<std::string> out;
        // Keeps the order of the trace, so the last entry is the newest warning. Nine is the
        // length of the searched word with its two blanks; what remains starts with the kind of
        // warning, such as particle-limit, followed by the file name.
        for (const std::string& l : trace_)
            if (auto at = l.find(" warning "); at != std::string::npos) out.push_back(l.substr(at + 9));
        return out;
    }

    fs::path dir_;
    // Holds the trace lines since SetUp or since a test last cleared it. It is declared before
    // engine_ and so outlives it, even when the members are destroyed without TearDown.
    std::vector<std::string> trace_;
    std::unique_ptr<eng::Engine> engine_;
    eng::Scene* scene_ = nullptr;
};

// In frames: the expected values below hold for steps of 1/60 s.
constexpr int kOneSecond = 60;

TEST_F(ParticleEffects, GravityModeMovesByVelocityAndAccelerations) {
    // The keys leave out the lifespan and the count, which the loop and runOne() add.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, double>> keys;
        std::function<void(const eng::Particle&)> check;  // after one second
    };
    // Frames step the velocity before the position, so one second of constant
    // acceleration a covers a * (1 + 1/60) / 2, not a / 2.
    const float fall = 100.f * (1 + 1.f / kOneSecond) / 2;
    // fall is 100 * 61 / 120, about 50.83: after frame i the speed is 100 * i / 60, and adding up
    // sixty such steps gives 50.83 where the exact formula gives 50. The radial and tangential
    // cases spread the start along x, because a particle right on the emitter has no outward
    // direction. For the turning direction they take the cross product of position and velocity,
    // which is positive for counter-clockwise motion.
    const Case cases[] = {
        {"speed along the angle", {{"angle", 90}, {"speed", 100}},
         [](const eng::Particle& p) {
             EXPECT_NEAR(p.pos.x, 0, 0.01);
             // The tolerance of 0.5 is well below the 1.67 covered in one frame, so a step too few
             // or too many fails.
             EXPECT_NEAR(p.pos.y, 100, 0.5);
         }},
        {"gravity", {{"gravityx", 100}, {"gravityy", -100}},
         [&](const eng::Particle& p) {
             EXPECT_NEAR(p.dir.x, 100, 0.01);
             EXPECT_NEAR(p.dir.y, -100, 0.01);
             EXPECT_NEAR(p.pos.x, fall, 0.01);
             EXPECT_NEAR(p.pos.y, -fall, 0.01);
         }},
        {"radial acceleration pushes away from the emitter", {{"sourcePositionVariancex", 10}, {"radialAcceleration", 100}},
         [&](const eng::Particle& p) {
             // The start is up to 10 to either side and the push goes outwards, so the distance
             // ends between 50.83 and 60.83. This check sets the upper end and the next one the
             // lower.
             EXPECT_NEAR(std::fabs(p.pos.x), fall, 10.01);  // started within 10 of the origin
             EXPECT_GT(std::fabs(p.pos.x), fall - 0.01);
             // Neither the start nor the push has a y part, so y stays exactly zero.
             EXPECT_EQ(p.pos.y, 0);
         }},
        {"tangential acceleration turns counter-clockwise", {{"sourcePositionVariancex", 10}, {"tangentialAcceleration", 100}},
         [](const eng::Particle& p) { EXPECT_GT(p.pos.x * p.dir.y - p.pos.y * p.dir.x, 0); }},
        {"negative tangential turns clockwise", {{"sourcePositionVariancex", 10}, {"tangentialAcceleration", -100}},
         [](const eng::Particle& p) { EXPECT_LT(p.pos.x * p.dir.y - p.pos.y * p.dir.x, 0); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto keys = c.keys;
        // Ten seconds of life keep the same particle alive for the whole second that is measured.
        keys.push_back({"particleLifespan", 10});
        c.check(runOne("gravity" + std::to_string(n++) + ".plist", keys, kOneSecond));
    }
}

TEST_F(ParticleEffects, RadiusModeCirclesTheOriginWhileTheRadiusShrinks) {
    // speed and gravity are set large on purpose: if radius mode applied them, the particle would
    // end hundreds of units away from the expected place.
    const eng::Particle p = runOne("radius.plist",
                                   {{"emitterType", 1}, {"particleLifespan", 2}, {"maxRadius", 100}, {"minRadius", 0},
                                    {"rotatePerSecond", 90}, {"angle", 0}, {"speed", 500}, {"gravityy", -500}},
                                   kOneSecond);
    // Half the life gone: half way from 100 to 0, a quarter turn from +x; speed and gravity unused.
    EXPECT_NEAR(p.radius, 50, 0.01);
    // The place is the radius turned by the angle: 50 * cos 90 is 0 and 50 * sin 90 is 50. A
    // positive rotatePerSecond therefore turns from +x towards +y.
    EXPECT_NEAR(p.pos.x, 0, 0.01);
    EXPECT_NEAR(p.pos.y, 50, 0.01);
}

TEST_F(ParticleEffects, SizeColourAndRotationInterpolateOverTheLife) {
    const eng::Particle p = runOne("lerp.plist",
                                   {{"particleLifespan", 2}, {"startParticleSize", 10}, {"finishParticleSize", 30},
                                    {"startColorRed", 1}, {"finishColorRed", 0}, {"startColorAlpha", 0.5},
                                    {"finishColorAlpha", 1}, {"rotationStart", 0}, {"rotationEnd", 180}},
                                   kOneSecond);
    // One second is half of the life, so each value is midway: size from 10 to 30 is 20, red from
    // 1 to 0 is 0.5, alpha from 0.5 to 1 is 0.75, rotation from 0 to 180 is 90.
    EXPECT_NEAR(p.size, 20, 0.01);
    EXPECT_NEAR(p.color[0], 0.5, 0.001);
    EXPECT_NEAR(p.color[3], 0.75, 0.001);
    EXPECT_NEAR(p.rotation, 90, 0.01);

    const eng::Particle same =
        runOne("keep-size.plist", {{"particleLifespan", 2}, {"startParticleSize", 10}, {"finishParticleSize", -1}}, 30);
    // A finish size of -1 means keep the start size. Taken as a real size, a quarter of the way
    // from 10 to -1 would give 7.25.
    EXPECT_FLOAT_EQ(same.size, 10);
}

TEST_F(ParticleEffects, EmitsAtOnceStaysWithinItsCountAndRestarts) {
    // Five particles over half a second of life make ten a second, one every 0.1 s. Emission ends
    // at 0.75 s, so the last particle is gone by about 1.25 s.
    write("burst.plist", plist(reals({{"maxParticles", 5}, {"particleLifespan", 0.5}, {"duration", 0.75}})));
    auto* e = add("burst.plist");
    // The file has been read by the time the effect is made, so this is known before any frame.
    EXPECT_TRUE(e->valid());
    frames(1);
    EXPECT_GE(e->particleCount(), 1u);  // the first frame already shows particles
    size_t most = 0;
    for (int i = 0; i < kOneSecond; ++i) {
        frames(1);
        // The peak has to be sampled after every frame, because by the end of this second the
        // emission is over and the count is falling.
        most = std::max(most, e->particleCount());
    }
    EXPECT_EQ(most, 5u);
    // Brings the time to about two seconds, past the 1.25 s at which the last particle dies.
    frames(kOneSecond);
    EXPECT_FALSE(e->isEmitting());
    EXPECT_EQ(e->particleCount(), 0u);

    // Restarts an effect that has run out completely, which must emit again from its first frame.
    e->resetSystem();
    EXPECT_TRUE(e->isEmitting());
    frames(1);
    EXPECT_GE(e->particleCount(), 1u);

    e->stopSystem();  // living particles fade out, no new ones come
    // Read after the stop, so the next frame can neither add to it nor, at this age, take from it.
    const size_t alive = e->particleCount();
    frames(1);
    EXPECT_EQ(e->particleCount(), alive) << "none has lived its half second yet";
    frames(kOneSecond);
    EXPECT_EQ(e->particleCount(), 0u);
}

// As the fireworks: emitting for 0.3 s, each particle living 1 s. The end of the
// emission takes none of the living particles away.
TEST_F(ParticleEffects, ParticlesLiveOutTheirLifeAfterTheEmissionEnds) {
    // Thirty a second for 0.3 s gives about nine particles; the check for at least five leaves
    // room for rounding.
    write("fireworks.plist", plist(reals({{"maxParticles", 30}, {"particleLifespan", 1}, {"duration", 0.3}})));
    auto* e = add("fireworks.plist");
    // Eighteen frames. The multiplication comes first, as 3 / 10 in integers would be zero.
    frames(kOneSecond * 3 / 10);
    ASSERT_FALSE(e->isEmitting());
    const size_t emitted = e->particleCount();
    EXPECT_GE(emitted, 5u);
    frames(kOneSecond / 2);  // 0.8 s: the first particle is not a second old yet
    EXPECT_EQ(e->particleCount(), emitted);
    // Now at 1.3 s: the last particle came by 0.3 s and has had its full second.
    frames(kOneSecond / 2);
    EXPECT_EQ(e->particleCount(), 0u);
}

TEST_F(ParticleEffects, FinishedEffectIsNoLongerUpdatedNorRestartedByAResume) {
    // The last particle is born by 0.1 s and dead by 0.3 s, so one second is ample for the effect
    // to finish.
    write("short.plist", plist(reals({{"maxParticles", 10}, {"particleLifespan", 0.2}, {"duration", 0.1}})));
    auto* e = add<CountingEffect>("short.plist");
    frames(kOneSecond);
    ASSERT_EQ(e->particleCount(), 0u);
    const int updates = e->updates;
    // Shows that the counter works at all; otherwise the equality below would also hold for an
    // effect that never ran.
    EXPECT_GT(updates, 0);
    frames(kOneSecond);
    EXPECT_EQ(e->updates, updates);  // finished: the director no longer calls it

    // A scene pushed over it and popped again resumes it as it stood: still finished.
    eng::director().pushScene(eng::Scene::create());
    // The other scene stays on top for two frames before it is popped, and the second that follows
    // gives an unwanted update time to show.
    frames(2);
    eng::director().popScene();
    frames(kOneSecond);
    EXPECT_EQ(e->updates, updates);
    EXPECT_EQ(e->particleCount(), 0u);

    e->resetSystem();
    frames(1);
    // Exactly one more call for one frame: an effect put back on the update list twice would add
    // two.
    EXPECT_EQ(e->updates, updates + 1);
    EXPECT_GE(e->particleCount(), 1u);
}

TEST_F(ParticleEffects, EffectsLeaveTheGameRandomSourceAlone) {
    // The variances make the effect need random numbers, for life, speed and angle; without them
    // the test could pass for want of any draw.
    write("random.plist", plist(reals({{"maxParticles", 50}, {"particleLifespan", 1}, {"particleLifespanVariance", 0.5},
                                       {"speed", 10}, {"speedVariance", 10}, {"angleVariance", 180}})));
    eng::seedRandom(42);
    // Braced values are evaluated left to right, so these are the first and second numbers after
    // the seed. Seeding again rewinds the source, and any draw by the effect would shift what is
    // read at the end.
    const uint32_t expected[] = {eng::random32(), eng::random32()};
    eng::seedRandom(42);
    add("random.plist");
    frames(kOneSecond);
    EXPECT_EQ(eng::random32(), expected[0]);
    EXPECT_EQ(eng::random32(), expected[1]);
}

TEST_F(ParticleEffects, ConfigIsParsedOncePerFileAndShared) {
    write("shared.plist", plist(reals({{"maxParticles", 7}, {"particleLifespan", 1}})));
    // The first load parses the file and keeps the result. The same address comes back below, so
    // the config is shared and callers must not delete it.
    const ParticleConfig* first = eng::loadParticleConfig("shared.plist");
    ASSERT_NE(first, nullptr);
    write("shared.plist", "garbage");  // not read again
    auto* e = add("shared.plist");
    // The file now holds garbage, so a valid effect without a warning can only come from the kept
    // config.
    EXPECT_TRUE(e->valid());
    EXPECT_EQ(eng::loadParticleConfig("shared.plist"), first);
    EXPECT_TRUE(warnings().empty());
}

TEST_F(ParticleEffects, ClampedCountWarnsOnceAndHoldsTheCap) {
    // The rate follows the clamped count, so one second of life fills the effect up to about the
    // cap, and the next second shows whether it holds there.
    write("many.plist", plist(reals({{"particleLifespan", 1}, {"maxParticles", 9000}})));
    auto* a = add("many.plist");
    // A second effect of the same file, to show that the warning belongs to reading the file and
    // not to each effect.
    add("many.plist");
    size_t most = 0;
    for (int i = 0; i < 2 * kOneSecond; ++i) {
        frames(1);
        most = std::max(most, a->particleCount());
    }
    EXPECT_LE(most, static_cast<size_t>(eng::kParticleMaxParticles));
    // The lower bound rules out an effect that keeps within the cap merely by emitting too little.
    EXPECT_GT(most, static_cast<size_t>(eng::kParticleMaxParticles) * 9 / 10);
    const auto w = warnings();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].rfind("particle-limit \"many.plist\" 4: maxParticles 9000", 0), 0u) << w[0];
}

TEST_F(ParticleEffects, AnEmbeddedPictureIsLeftOutWithOneWarningAndTheEffectStillPlays) {
    struct Case {
        const char* file;
        std::string texture;  // textureFileName, if any
        std::string warning;
    };
    const std::string body = reals({{"particleLifespan", 1}, {"maxParticles", 5}}) +
                             "<key>textureImageData</key><string>H4sIAAAAAAAAA+3BMQEAAADCoPVPbQwfoAAAAAAAAAAAAAAAAAAAAIC3AYbSVKsAQAAA</string>\n";
    const Case cases[] = {
        {"named.plist", "spark.png",
         "particle-skipped \"named.plist\" 5: textureImageData (a picture inside the file) is not read: the effect draws 'spark.png'"},
        {"unnamed.plist", "",
         "particle-skipped \"unnamed.plist\" 5: textureImageData (a picture inside the file) is not read: the effect draws its default dot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case then sees only its own warnings.
        trace_.clear();
        const std::string name = c.texture.empty() ? "" : "<key>textureFileName</key><string>" + c.texture + "</string>\n";
        write(c.file, plist(body + name));
        auto* a = add(c.file);
        add(c.file);  // the file is read once: one warning
        frames(kOneSecond / 2);
        EXPECT_GT(a->particleCount(), 0u);
        EXPECT_EQ(a->texture(), c.texture);
        // Only warnings of this kind are counted. spark.png is never written to the folder, so a
        // complaint about the texture itself must not upset the comparison.
        std::vector<std::string> w;
        for (const std::string& x : warnings())
            if (x.rfind("particle-skipped", 0) == 0) w.push_back(x);
        // Comparing whole lists checks the exact wording and that there is just one.
        EXPECT_EQ(w, std::vector<std::string>{c.warning});
    }
}

TEST_F(ParticleEffects, BadFilesGiveAnEmptyEffectAndOneWarning) {
    struct Case {
        const char* file;
        std::optional<std::string> text;  // none: the file is missing
        const char* warning;              // the one warning starts with this
    };
    const std::string ok = reals({{"maxParticles", 10}, {"particleLifespan", 1}});
    // A warning is its kind, the quoted file name and then the parser's own line and reason. The
    // cut at 60 falls right after the 10 of maxParticles: 22 and 7 characters for the header
    // lines, 29 for the tags before the value, 2 for the digits. The binary text is given its
    // length of 16 because it contains zero bytes, at which a plain string literal would end.
    const Case cases[] = {
        {"missing.plist", std::nullopt, "missing-asset \"missing.plist\""},
        {"empty.plist", "", "bad-particle-file \"empty.plist\" 1: no <plist>"},
        {"truncated.plist", plist(ok).substr(0, 60), "bad-particle-file \"truncated.plist\" 3: end of file inside <real>"},
        {"wrong-type.plist", plist(ok + "<key>speed</key><string>x</string>\n"),
         "bad-particle-file \"wrong-type.plist\" 5: key 'speed' needs a number"},
        {"huge.plist", plist(ok + "<key>speed</key><real>1e30</real>\n"),
         "bad-particle-file \"huge.plist\" 5: key 'speed': 1e+30 is beyond"},
        {"deep.plist", plist(ok + nested(100)), "bad-particle-file \"deep.plist\" 5: nesting deeper"},
        {"binary.plist", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "bad-particle-file \"binary.plist\" 1: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.text) write(c.file, *c.text);
        // The trace is not cleared between cases here, so each case is measured by how much the
        // list grew.
        const size_t before = warnings().size();
        // add() returns a usable object even for a bad file, so game code can go on calling it.
        // The counting kind shows whether the director ever updates it.
        auto* a = add<CountingEffect>(c.file);
        auto* b = add(c.file);  // a second effect of the same file warns no more
        frames(10);
        // The cast gives both pointers the same type, without which the list in braces has no
        // element type to deduce.
        for (eng::ParticleSystem* e : {static_cast<eng::ParticleSystem*>(a), b}) {
            EXPECT_FALSE(e->valid());
            EXPECT_EQ(e->particleCount(), 0u);
            EXPECT_TRUE(e->texture().empty());
        }
        EXPECT_EQ(a->updates, 0);  // costs nothing per frame
        const auto w = warnings();
        // Exactly one more for two effects of the same file. It is fatal because the next line
        // reads the last entry.
        ASSERT_EQ(w.size(), before + 1);
        EXPECT_EQ(w.back().rfind(c.warning, 0), 0u) << w.back();
    }
}

}  // namespace
