/*
 * Turns a script file into commands and plays them frame by frame. readScript loads the text,
 * parseScript checks it and builds the command list, and ScriptPlayer::beforeFrame, called before
 * each frame, passes the due input to a Driver and says whether another frame is to run. Errors in
 * reading or parsing leave the output empty and return a request failure with name and line; a
 * failed screenshot is noted while play goes on. The player keeps its place between calls, in the
 * next command, the frames left and the drag under way.
 */
#include "app/Script.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include <sys/stat.h>

namespace play {

namespace {

// Takes the whole string or nothing: "3x" fails because end stops short. errno must be cleared
// first, as strtod sets it only on error. The finite test is needed because strtod accepts "inf"
// and "nan".
bool number(const std::string& s, double& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    v = std::strtod(s.c_str(), &end);
    return errno == 0 && end == s.c_str() + s.size() && std::isfinite(v);
}

// "2.5" fails at the point, but "-5" is accepted, so callers check the range themselves.
bool whole(const std::string& s, long& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    v = std::strtol(s.c_str(), &end, 10);
    return errno == 0 && end == s.c_str() + s.size();
}

struct Spec {
    const char* word;
    Command::Kind kind;
    // Read by the default case and by Drag; the other kinds check their own arguments.
    int numbers;  // coordinates or seconds that must follow
};
constexpr Spec kCommands[] = {
    {"wait", Command::Wait, 1},   {"frames", Command::Frames, 0}, {"down", Command::Down, 2},
    {"move", Command::Move, 2},   {"up", Command::Up, 2},         {"tap", Command::Tap, 2},
    {"drag", Command::Drag, 4},   {"back", Command::Back, 0},     {"background", Command::Background, 0},
    {"foreground", Command::Foreground, 0}, {"dump", Command::Dump, 0}, {"screenshot", Command::Screenshot, 0},
};

}  // namespace

Failure parseScript(const std::string& text, const std::string& name, std::vector<Command>& out) {
    out.clear();
    auto fail = [&](int line, const std::string& why) {
        out.clear();
        return Failure::request(name + ":" + std::to_string(line) + ": " + why);
    };
    if (text.size() > kMaxScriptBytes) return fail(0, "script larger than 16 MiB");
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        if (raw.size() > kMaxLineBytes) return fail(line, "line longer than 4096 characters");
        // The length was tested first, so a comment counts towards the limit. As everything after
        // # goes, a node or file name can't contain one.
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        std::vector<std::string> w;
        // Splitting on white space also drops the carriage return of a Windows line end, and means
        // that names can't contain blanks.
        for (std::string x; words >> x;) w.push_back(x);
        if (w.empty()) continue;
        const Spec* spec = nullptr;
        for (const Spec& s : kCommands)
            if (w[0] == s.word) spec = &s;
        if (!spec) return fail(line, "unknown command '" + w[0] + "'");
        Command c;
        c.kind = spec->kind;
        c.line = line;
        const size_t args = w.size() - 1;
        switch (spec->kind) {
        case Command::Wait: {
            if (args != 1) return fail(line, "wait takes one number of seconds");
            if (!number(w[1], c.v[0]) || c.v[0] < 0) return fail(line, "wait: '" + w[1] + "' is not a number of seconds >= 0");
            // Tested before the rounding, so the count can't overflow. At 60 frames a second, 0.5
            // becomes 30 frames and 0.001 rounds to 0, which beforeFrame passes over.
            if (c.v[0] * 60 > double(kMaxFrames)) return fail(line, "wait: more than a day");
            c.count = std::lround(c.v[0] * 60);
            break;
        }
        case Command::Frames:
            if (args != 1) return fail(line, "frames takes one whole number");
            // The upper limit is a day: 24 x 3600 x 60 = 5184000 frames.
            if (!whole(w[1], c.count) || c.count < 0 || c.count > kMaxFrames)
                return fail(line, "frames: '" + w[1] + "' is not a whole number from 0 to 5184000");
            break;
        case Command::Dump:
            if (args > 1) return fail(line, "dump takes at most one node name");
            if (args == 1) c.text = w[1];
            break;
        case Command::Screenshot:
            if (args != 1) return fail(line, "screenshot takes one file name");
            c.text = w[1];
            break;
        case Command::Drag:
            if (args != 4 && args != 5) return fail(line, "drag takes X1 Y1 X2 Y2 and an optional number of moves");
            c.count = 10;
            if (args == 5 && (!whole(w[5], c.count) || c.count < 1 || c.count > kMaxDragMoves))
                return fail(line, "drag: '" + w[5] + "' is not a number of moves from 1 to 100000");
            [[fallthrough]];
        default:
            // Drag comes in from above with its arguments already counted; its optional fifth
            // would fail this test.
            if (spec->kind != Command::Drag && args != size_t(spec->numbers))
                return fail(line, std::string(spec->word) + " takes " +
                                      (spec->numbers ? std::to_string(spec->numbers) + " numbers" : "nothing"));
            for (int i = 0; i < spec->numbers; ++i) {
                const std::string& word = w[size_t(i) + 1];
                if (!number(word, c.v[i])) return fail(line, "'" + word + "' is not a number");
                // The game's coordinates are floats: a larger value would arrive as infinity.
                if (std::fabs(c.v[i]) > double(FLT_MAX)) return fail(line, "'" + word + "' is too large for a coordinate");
            }
            break;
        }
        out.push_back(std::move(c));
    }
    return {};
}

Failure readScript(const std::string& path, std::string& text) {
    text.clear();
    auto fail = [&](const std::string& why) { return Failure::request(path + ":0: " + why); };
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return fail("cannot read the script: " + std::error_code(errno, std::generic_category()).message());
    // Opening a folder as a file can succeed on some systems and fail only on reading, so it is
    // refused here with a plain reason.
    if (S_ISDIR(st.st_mode)) return fail("cannot read the script: it is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot read the script: it cannot be opened");
    // Read in pieces, so that the limit holds for a device or pipe that never ends.
    char piece[64 * 1024];
    while (in) {
        in.read(piece, sizeof piece);
        // The last read is usually short and sets the fail bit, yet its gcount bytes still belong
        // to the text.
        text.append(piece, size_t(in.gcount()));
        if (text.size() > kMaxScriptBytes) {
            text.clear();
            return fail("script larger than 16 MiB");
        }
    }
    // The loop also ends at a normal end of file; bad() picks out a real read error.
    if (in.bad()) return fail("cannot read the script: " + std::error_code(errno, std::generic_category()).message());
    return {};
}

bool ScriptPlayer::beforeFrame(Driver& d) {
    if (drag_) {
        const Command& c = *drag_;
        // With 10 moves a drag takes 12 frames: the press, ten moves and the release. Going from x
        // = 100 to 200, the third move is at 130 and the tenth is exactly on the end point.
        if (++dragStep_ <= c.count) {
            const double k = double(dragStep_) / double(c.count);
            d.queueMove(float(c.v[0] + (c.v[2] - c.v[0]) * k), float(c.v[1] + (c.v[3] - c.v[1]) * k));
        } else {
            d.queueUp(float(c.v[2]), float(c.v[3]));
            drag_ = nullptr;
        }
        return true;
    }
    if (framesLeft_ > 0) {
        --framesLeft_;
        return true;
    }
    // Runs through commands until one needs a frame, so neighbouring input lines are queued for
    // the same frame.
    while (next_ < cmds_.size()) {
        const Command& c = cmds_[next_++];
        const float x = float(c.v[0]), y = float(c.v[1]);
        switch (c.kind) {
        case Command::Wait:
        case Command::Frames:
            if (c.count == 0) break;
            // Returning true already grants one frame, so "frames 3" leaves 2 for the next calls.
            // That frame also takes the input queued so far, hence the cleared flag.
            framesLeft_ = c.count - 1;
            inputQueued_ = false;
            return true;
        case Command::Down: d.queueDown(x, y); inputQueued_ = true; break;
        case Command::Move: d.queueMove(x, y); inputQueued_ = true; break;
        case Command::Up: d.queueUp(x, y); inputQueued_ = true; break;
        case Command::Tap:
            d.queueDown(x, y);
            d.queueUp(x, y);
            inputQueued_ = true;
            break;
        case Command::Drag:
            d.queueDown(x, y);
            // Points into cmds_, which must not change while the drag runs.
            drag_ = &c;
            dragStep_ = 0;
            inputQueued_ = false;
            return true;
        case Command::Back: d.queueBack(); inputQueued_ = true; break;
        case Command::Background: d.goBackground(); break;
        case Command::Foreground: d.goForeground(); break;
        // Called at once, while input from the lines above still waits for its frame; a "frames 1"
        // in between shows the result of a tap.
        case Command::Dump: d.dumpNodes(c.text); break;
        case Command::Screenshot: {
            std::string why;
            if (!d.takeScreenshot(c.text, why))
                failure_.keepFirst(Failure::play(name_ + ":" + std::to_string(c.line) + ": screenshot " + c.text + ": " + why));
            break;
        }
        }
    }
    // Input queued by the last lines still reaches the game in one more frame.
    if (inputQueued_) {
        // Cleared so that the next call ends the run after exactly one extra frame.
        inputQueued_ = false;
        return true;
    }
    return false;
}

}  // namespace play
