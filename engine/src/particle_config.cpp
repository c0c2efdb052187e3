/*
 * Turns the bytes of a particle property list into a checked ParticleConfig in two passes. Reader
 * walks the text once with a single cursor and line counter, matching tags by recursive descent,
 * and drops what it keeps into RawValues: one number slot and one line slot per known key. build
 * then applies defaults, range checks and the particle cap, using the stored lines to say where a
 * bad value stood. Both passes report a problem by throwing Failure, which parseParticleConfig
 * catches and turns into the result's error. The order matters: build can tell an absent key from
 * a zero one only after the whole dict has been read.
 */
#include "particle_config.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace eng {

namespace {

// A floating-point number read as std::from_chars reads one. A standard library
// without floating-point from_chars (libc++ 14, the page's) reads it with strtod,
// which takes the same text except a leading space, a plus sign and hex.
std::from_chars_result readDouble(const char* first, const char* last, double& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    std::string text(first, last);
    // strtod would skip these leading characters and succeed where from_chars refuses, so they are
    // turned away first to keep both branches giving the same answer.
    if (text.empty() || text[0] == ' ' || text[0] == '\t' || text[0] == '\n' || text[0] == '\r' || text[0] == '+')
        return {first, std::errc::invalid_argument};
    const size_t digits = text[0] == '-' ? 1 : 0;
    if (text.size() > digits + 1 && text[digits] == '0' && (text[digits + 1] == 'x' || text[digits + 1] == 'X'))
        text.resize(digits + 1);  // from_chars reads "0x1p3" as 0, stopping at the x
    // strtod sets errno on a range error but does not clear it on success, so a stale ERANGE from
    // earlier code would otherwise look like a failure of this number.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    // The number was parsed in a copy, because strtod needs a terminated string. The count of
    // characters used is carried back to the caller's buffer, since the caller compares ptr with
    // its own end.
    const char* ptr = first + (end - text.c_str());
    if (errno == ERANGE) return {ptr, std::errc::result_out_of_range};
    value = v;
    return {ptr, std::errc()};
#endif
}

// ---------------------------------------------------------------- known keys
enum Key : int {
    // The enumerators index the arrays of RawValues, so they must stay consecutive from 0 with
    // kNumberKeys last, where it gives the array size. A new key also needs a row in kKeyNames, or
    // findKey will not find it.
    MaxParticles, Duration, EmitterTypeKey, Angle, AngleVar, Speed, SpeedVar, GravityX, GravityY,
    RadialAccel, RadialAccelVar, TangentialAccel, TangentialAccelVar, Life, LifeVar,
    StartSize, StartSizeVar, FinishSize, FinishSizeVar,
    StartR, StartG, StartB, StartA, StartRVar, StartGVar, StartBVar, StartAVar,
    FinishR, FinishG, FinishB, FinishA, FinishRVar, FinishGVar, FinishBVar, FinishAVar,
    SourceX, SourceY, SourceVarX, SourceVarY, MaxRadius, MaxRadiusVar, MinRadius, MinRadiusVar,
    RotatePerSecond, RotatePerSecondVar, RotationStart, RotationStartVar, RotationEnd, RotationEndVar,
    BlendSource, BlendDestination, kNumberKeys
};

// One spelling of a key in the file. Several rows may share a Key, and they then fill the same
// slot.
struct KeyName {
    std::string_view name;
    Key key;
};

// Designer files write the acceleration variances in a short form; both are accepted.
constexpr KeyName kKeyNames[] = {
    {"maxParticles", MaxParticles}, {"duration", Duration}, {"emitterType", EmitterTypeKey},
    {"angle", Angle}, {"angleVariance", AngleVar}, {"speed", Speed}, {"speedVariance", SpeedVar},
    {"gravityx", GravityX}, {"gravityy", GravityY},
    {"radialAcceleration", RadialAccel}, {"radialAccelVariance", RadialAccelVar},
    {"radialAccelerationVariance", RadialAccelVar},
    {"tangentialAcceleration", TangentialAccel}, {"tangentialAccelVariance", TangentialAccelVar},
    {"tangentialAccelerationVariance", TangentialAccelVar},
    {"particleLifespan", Life}, {"particleLifespanVariance", LifeVar},
    {"startParticleSize", StartSize}, {"startParticleSizeVariance", StartSizeVar},
    {"finishParticleSize", FinishSize}, {"finishParticleSizeVariance", FinishSizeVar},
    {"startColorRed", StartR}, {"startColorGreen", StartG}, {"startColorBlue", StartB},
    {"startColorAlpha", StartA}, {"startColorVarianceRed", StartRVar},
    {"startColorVarianceGreen", StartGVar}, {"startColorVarianceBlue", StartBVar},
    {"startColorVarianceAlpha", StartAVar},
    {"finishColorRed", FinishR}, {"finishColorGreen", FinishG}, {"finishColorBlue", FinishB},
    {"finishColorAlpha", FinishA}, {"finishColorVarianceRed", FinishRVar},
    {"finishColorVarianceGreen", FinishGVar}, {"finishColorVarianceBlue", FinishBVar},
    {"finishColorVarianceAlpha", FinishAVar},
    {"sourcePositionx", SourceX}, {"sourcePositiony", SourceY},
    {"sourcePositionVariancex", SourceVarX}, {"sourcePositionVariancey", SourceVarY},
    {"maxRadius", MaxRadius}, {"maxRadiusVariance", MaxRadiusVar},
    {"minRadius", MinRadius}, {"minRadiusVariance", MinRadiusVar},
    {"rotatePerSecond", RotatePerSecond}, {"rotatePerSecondVariance", RotatePerSecondVar},
    {"rotationStart", RotationStart}, {"rotationStartVariance", RotationStartVar},
    {"rotationEnd", RotationEnd}, {"rotationEndVariance", RotationEndVar},
    {"blendFuncSource", BlendSource}, {"blendFuncDestination", BlendDestination},
};
// Kept out of kKeyNames because its value is a string, while every key of that table goes through
// the number parser.
constexpr std::string_view kTextureKey = "textureFileName";
// A picture inside the file (base64 of a compressed image). Effects draw a picture
// file or their default dot; the embedded one is said to be left out.
constexpr std::string_view kEmbeddedTextureKey = "textureImageData";

// Exact, case-sensitive match by linear scan. The result is an index into RawValues, or -1 for an
// unknown name, which readValue takes as a value to skip.
int findKey(std::string_view name) {
    for (const KeyName& k : kKeyNames)
        if (k.name == name) return k.key;
    return -1;
}

// The reverse lookup, for messages. With two spellings the first row wins, so RadialAccelVar is
// reported as radialAccelVariance even if the file used the longer form.
std::string_view keyName(Key k) {
    for (const KeyName& n : kKeyNames)
        if (n.key == k) return n.name;
    return "?";
}

// Numbers in messages: short, locale-independent.
std::string num(double v) {
    // %g keeps six significant digits, so 32 bytes are ample; 1234567 comes out as 1.23457e+06.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// ---------------------------------------------------------------- the reader
struct Failure {
    // Counted from 1, as in the final "LINE: reason" text.
    int line;
    std::string reason;
};

// The name is a view into the input, not a copy, so a Tag is valid only while the parsed bytes
// are.
struct Tag {
    enum Kind { Open, Close, Empty } kind = Open;
    std::string_view name;
    int line = 1;
};

// Rebuilds the tag for a message from its kind and name; attributes are not kept, so they do not
// appear.
std::string describe(const Tag& t) {
    std::string s = t.kind == Tag::Close ? "</" : "<";
    s += t.name;
    s += t.kind == Tag::Empty ? "/>" : ">";
    return s;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// Bytes from 0x80 up count as name characters, so UTF-8 names pass without being decoded. The cast
// is needed because char may be signed, which would make those bytes negative.
bool isNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
}
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Splits a code point into 6-bit groups behind a lead byte that tells the length. U+20AC takes the
// three-byte branch and gives E2 82 AC. The caller has already ruled out surrogates and values
// above 0x10FFFF.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// What the file said, before defaults. A slot of number means something only where the same slot
// of line is nonzero, so an explicit 0 and an absent key stay distinct.
struct RawValues {
    std::array<double, kNumberKeys> number{};
    std::array<int, kNumberKeys> line{};  // 0: the key was absent
    std::string texture;
    int embeddedTextureLine = 0;  // 0: none
    // Where errors about absent keys are reported, since those have no line of their own.
    int dictEndLine = 1;
};

// A one-pass cursor over text it does not own. pos_ never passes the end, and line_ is the line of
// pos_; both hold because movement goes through advance, except in readName, which cannot cross a
// newline.
class Reader {
public:
    explicit Reader(std::string_view s) : s_(s) {}

    void parseDocument(RawValues& out) {
        // A UTF-8 byte order mark would otherwise be taken for text before the root element.
        // substr shortens itself on smaller input, so an empty file is fine here.
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") advance(3);
        skipProlog();
        if (atEnd()) fail("no <plist> element");
        const Tag root = nextTag("before <plist>");
        // An empty <plist/> is refused here too, because only an Open tag can hold the dict.
        if (root.kind != Tag::Open || root.name != "plist")
            fail(root.line, "expected <plist>, got " + describe(root));
        skipMisc();
        if (atEnd()) fail(unclosed(root));
        const Tag dict = nextTag("in <plist>");
        if (dict.kind == Tag::Close) fail(dict.line, "<plist> holds no <dict>");
        if (dict.name != "dict") fail(dict.line, "expected <dict> in <plist>, got " + describe(dict));
        // <plist> is level 1, so its dict starts at 2. The call also consumes </dict>, or nothing
        // more when the tag was <dict/>.
        parseRootDict(dict, 2, out);
        skipMisc();
        if (atEnd()) fail(unclosed(root));
        // After the one dict only </plist> may follow, so any opening tag here means a second
        // value.
        const Tag end = nextTag("in <plist>");
        if (end.kind != Tag::Close) fail(end.line, "<plist> holds more than one value");
        expectCloses(end, root);
        skipMisc();
        if (!atEnd()) fail("content after </plist>");
    }

    // Reports at the cursor. The static overload below takes a line instead, for errors that
    // belong to an earlier place such as an opening tag, and lets build report without a Reader at
    // hand.
    [[noreturn]] void fail(std::string reason) const { throw Failure{line_, std::move(reason)}; }
    [[noreturn]] static void fail(int line, std::string reason) { throw Failure{line, std::move(reason)}; }

private:
    bool atEnd() const { return pos_ >= s_.size(); }
    // Yields a zero byte at the end, so comparisons with real characters simply fail there. A zero
    // byte in the file looks the same, which is why loops ask atEnd as well.
    char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
    bool startsWith(std::string_view t) const { return s_.substr(pos_).starts_with(t); }

    // Counts the newlines in the span it crosses, which keeps line_ right however long the step
    // is. A step past the end stops at the end.
    void advance(size_t n) {
        const size_t end = std::min(s_.size(), pos_ + n);
        line_ += static_cast<int>(std::count(s_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                             s_.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
        pos_ = end;
    }

    // Moves past the next `terminator`; `what` never closed is an error at its opening line.
    void skipPast(std::string_view terminator, const char* what) {
        // Saved before moving, so that an unclosed comment is reported where it began and not at
        // the end of the file.
        const int openLine = line_;
        const size_t at = s_.find(terminator, pos_);
        if (at == std::string_view::npos) fail(openLine, std::string(what) + " never closed");
        advance(at + terminator.size() - pos_);
    }

    void skipComment() { skipPast("-->", "comment"); }

    // <!DOCTYPE ...>, with an internal subset in brackets and quoted strings.
    void skipDoctype() {
        const int openLine = line_;
        // A '>' ends the declaration only outside brackets and quotes. In <!DOCTYPE plist
        // [<!ENTITY a "b">]> the first '>' is passed over because brackets is 1, and the last one
        // ends it.
        int brackets = 0;
        char quote = 0;
        for (size_t i = pos_ + 2; i < s_.size(); ++i) {
            const char c = s_[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                if (brackets > 0) --brackets;
            } else if (c == '>' && brackets == 0) {
                advance(i + 1 - pos_);
                return;
            }
        }
        fail(openLine, "<!DOCTYPE never closed");
    }

    void skipSpace() {
        while (!atEnd() && isSpace(peek())) advance(1);
    }

    // White space, comments and processing instructions between elements.
    void skipMisc() {
        // Loops because the three kinds may follow each other in any order. It stops at the first
        // other character or at the end, so callers test atEnd before asking for a tag.
        for (;;) {
            skipSpace();
            if (startsWith("<!--")) skipComment();
            else if (startsWith("<?")) skipPast("?>", "processing instruction");
            else return;
        }
    }

    // Like skipMisc but also accepting a DOCTYPE, which is allowed only before the root; later on
    // its '<!' fails in nextTag for want of a name.
    void skipProlog() {
        for (;;) {
            skipMisc();
            if (startsWith("<!DOCTYPE")) skipDoctype();
            else return;
        }
    }

    // Gives an empty view and leaves the cursor in place when no name starts here; callers treat
    // that as an error.
    std::string_view readName() {
        const size_t start = pos_;
        if (!isNameStart(peek())) return {};
        while (!atEnd() && isNameChar(peek())) ++pos_;  // names hold no newline
        return s_.substr(start, pos_ - start);
    }

    // The tag at the current position, which skipMisc left at '<' or text.
    Tag nextTag(const char* where) {
        // The end of the text would also land here, as peek then gives a zero byte, so callers
        // rule it out first to give a better message.
        if (peek() != '<') fail(std::string("unexpected text ") + where);
        Tag t;
        t.line = line_;
        advance(1);
        if (peek() == '/') {
            t.kind = Tag::Close;
            advance(1);
        }
        t.name = readName();
        if (t.name.empty()) fail("expected a tag name after '<'");
        if (t.kind == Tag::Close) {
            // White space is allowed before the '>' of a closing tag, as in </dict >.
            skipSpace();
            if (atEnd()) fail(t.line, "</" + std::string(t.name) + " never closed");
            if (peek() != '>') fail("expected '>' to end </" + std::string(t.name));
            advance(1);
            return t;
        }
        // Each turn takes the end of the tag or one attribute. A missing end is reported at the
        // line where the tag opened, since the cursor may be many lines further on.
        for (;;) {
            skipSpace();
            if (atEnd()) fail(t.line, "<" + std::string(t.name) + " never closed");
            if (peek() == '>') {
                advance(1);
                return t;
            }
            if (startsWith("/>")) {
                advance(2);
                t.kind = Tag::Empty;
                return t;
            }
            // An attribute: name = "value" (attributes carry nothing we use).
            if (readName().empty())
                fail(std::string("unexpected character in <") + std::string(t.name) + ">");
            skipSpace();
            if (peek() != '=') fail("expected '=' after an attribute in <" + std::string(t.name) + ">");
            advance(1);
            skipSpace();
            const char q = peek();
            if (q != '"' && q != '\'') fail("expected a quoted attribute value in <" + std::string(t.name) + ">");
            advance(1);
            // The terminator is the same quote that opened the value, so a '>' or the other quote
            // inside it does not end the tag.
            skipPast(std::string_view(&q, 1), "attribute value");
        }
    }

    void decodeEntity(std::string* out) {
        // The longest reference we accept, "&#x10FFFF;", has 10 characters.
        const size_t semi = s_.substr(pos_, 12).find(';');
        if (semi == std::string_view::npos) fail("'&' does not start an entity");
        const std::string_view name = s_.substr(pos_ + 1, semi - 1);
        char plain = 0;
        if (name == "amp") plain = '&';
        else if (name == "lt") plain = '<';
        else if (name == "gt") plain = '>';
        else if (name == "quot") plain = '"';
        else if (name == "apos") plain = '\'';
        if (plain) {
            if (out) *out += plain;
        } else if (name.size() >= 2 && name[0] == '#') {
            // Only a lower-case x marks hexadecimal, so "&#x41;" and "&#65;" both give 'A'.
            const bool hex = name[1] == 'x';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            uint32_t cp = 0;
            const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            // Comparing r.ptr with the end refuses a number with trailing characters, such as
            // "12z", and r.ec catches overflow. Zero, surrogates and values above 0x10FFFF are not
            // characters XML allows.
            if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size() || cp == 0 ||
                cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                fail("bad character reference &" + std::string(name) + ";");
            if (out) appendUtf8(*out, cp);
        } else {
            fail("unknown entity &" + std::string(name) + ";");
        }
        advance(semi + 1);
    }

    // Character data up to the next tag (or the end), entities decoded, comments and
    // CDATA sections taken in. `out` null: only checked, not kept.
    void readText(std::string* out) {
        // Pieces are joined without a separator, so "1<!-- x -->2" reads as "12". On return the
        // cursor is at the '<' of a tag or at the end.
        while (!atEnd()) {
            const char c = peek();
            if (c == '<') {
                if (startsWith("<!--")) {
                    skipComment();
                } else if (startsWith("<![CDATA[")) {
                    const size_t start = pos_ + 9;
                    skipPast("]]>", "CDATA section");
                    // skipPast has left the cursor behind "]]>", hence the 3 taken off. For
                    // "<![CDATA[ab]]>" at position 0, start is 9 and the cursor 14, which leaves a
                    // length of 2. The content is taken as is, with no entities decoded.
                    if (out) out->append(s_.substr(start, pos_ - 3 - start));
                } else if (startsWith("<?")) {
                    skipPast("?>", "processing instruction");
                } else {
                    return;
                }
            } else if (c == '&') {
                decodeEntity(out);
            } else {
                size_t end = pos_;
                while (end < s_.size() && s_[end] != '<' && s_[end] != '&') ++end;
                if (out) out->append(s_.substr(pos_, end - pos_));
                advance(end - pos_);
            }
        }
    }

    static std::string unclosed(const Tag& open) {
        return "end of file inside <" + std::string(open.name) + "> opened on line " + std::to_string(open.line);
    }

    // Expects a Close tag; the message names both lines, so a crossed pair can be found from
    // either end.
    void expectCloses(const Tag& close, const Tag& open) const {
        if (close.name != open.name)
            fail(close.line, describe(close) + " closes <" + std::string(open.name) + "> opened on line " +
                                 std::to_string(open.line));
    }

    // Level 32 passes and level 33 fails. skipElement asks this before it recurses, which bounds
    // the stack that a hostile or broken file can use.
    static void checkDepth(int depth, const Tag& t) {
        if (depth > kParticleFileMaxDepth)
            fail(t.line, "nesting deeper than " + std::to_string(kParticleFileMaxDepth) + " levels");
    }

    // The text of an element that may hold text only: <key>, <real>, <string>, ...
    std::string readTextElement(const Tag& open) {
        std::string text;
        // <string/> reads the same as <string></string>. For a number the empty text is refused
        // later, in parseNumber.
        if (open.kind == Tag::Empty) return text;
        readText(&text);
        if (atEnd()) fail(unclosed(open));
        // readText stops at '<' or at the end, and the end was just ruled out, so the empty place
        // name never shows in a message.
        const Tag close = nextTag("");
        if (close.kind != Tag::Close)
            fail(close.line, "unexpected " + describe(close) + " inside <" + std::string(open.name) + ">");
        expectCloses(close, open);
        return text;
    }

    // Skips a value we do not need, checking that it is well formed.
    void skipElement(const Tag& open, int depth) {
        // An Empty tag has no closing tag to wait for. Otherwise each child is skipped by
        // recursion until the tag that closes this element turns up; entities in the text are
        // still checked.
        if (open.kind == Tag::Empty) return;
        for (;;) {
            readText(nullptr);
            if (atEnd()) fail(unclosed(open));
            const Tag t = nextTag("");
            if (t.kind == Tag::Close) {
                expectCloses(t, open);
                return;
            }
            checkDepth(depth + 1, t);
            skipElement(t, depth + 1);
        }
    }

    void parseRootDict(const Tag& dict, int depth, RawValues& out) {
        checkDepth(depth, dict);
        // <dict/> is well-formed here; build then reports the missing required keys at this line.
        if (dict.kind == Tag::Empty) {
            out.dictEndLine = dict.line;
            return;
        }
        for (;;) {
            skipMisc();
            if (atEnd()) fail(unclosed(dict));
            const Tag k = nextTag("in <dict>");
            if (k.kind == Tag::Close) {
                expectCloses(k, dict);
                out.dictEndLine = k.line;
                return;
            }
            if (k.name != "key") fail(k.line, "expected <key> in <dict>, got " + describe(k));
            checkDepth(depth + 1, k);
            const std::string key = readTextElement(k);
            skipMisc();
            if (atEnd()) fail(unclosed(dict));
            const Tag v = nextTag(("after <key>" + key + "</key>").c_str());
            // A second <key> in the value's place means the first has none. Without this test it
            // would be taken as the value and shift every later pair.
            if (v.kind == Tag::Close || v.name == "key") fail(v.line, "key '" + key + "' has no value");
            checkDepth(depth + 1, v);
            readValue(key, v, depth + 1, out);
        }
    }

    // Consumes the value through its closing tag on every path, so parseRootDict can go straight
    // on to the next key.
    void readValue(const std::string& key, const Tag& v, int depth, RawValues& out) {
        if (key == kTextureKey) {
            if (v.name != "string") fail(v.line, "key '" + key + "' needs a <string>, got " + describe(v));
            out.texture = readTextElement(v);
            return;
        }
        if (key == kEmbeddedTextureKey) {
            out.embeddedTextureLine = v.line;
            // Only the line is kept, for the skipped list; the content is walked to find its end
            // but not stored.
            skipElement(v, depth);
            return;
        }
        const int k = findKey(key);
        if (k < 0) {
            skipElement(v, depth);
            return;
        }
        const bool integer = v.name == "integer";
        // A known key with another type is an error, while an unknown key may hold anything.
        if (!integer && v.name != "real") fail(v.line, "key '" + key + "' needs a number, got " + describe(v));
        std::string text = readTextElement(v);
        // A repeated key overwrites both slots, so the last value and its line win. This also
        // holds between the two spellings of an acceleration variance.
        out.number[static_cast<size_t>(k)] = parseNumber(key, text, integer, v.line);
        out.line[static_cast<size_t>(k)] = v.line;
    }

    static double parseNumber(const std::string& key, std::string_view text, bool integer, int line) {
        while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
        while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
        const std::string shown = "key '" + key + "': ";
        if (text.empty()) fail(line, shown + "empty number");
        // A separate view, so that messages can show the text as written while the sign is dropped
        // from what gets parsed.
        std::string_view digits = text;
        if (digits.front() == '+') digits.remove_prefix(1);  // from_chars takes '-' only
        // Inside <integer> only an optional sign and digits pass: "1e3" and "1.5" are refused here
        // but are fine inside <real>.
        if (integer) {
            const std::string_view body = digits.starts_with('-') ? digits.substr(1) : digits;
            if (body.empty() || !std::all_of(body.begin(), body.end(), [](char c) { return c >= '0' && c <= '9'; }))
                fail(line, shown + "'" + std::string(text) + "' is not an integer");
        }
        double value = 0;
        // Integers are read as double too, so one with many digits meets the limit below instead
        // of overflowing an integer type.
        const auto r = readDouble(digits.data(), digits.data() + digits.size(), value);
        if (r.ec == std::errc::result_out_of_range)
            fail(line, shown + "'" + std::string(text) + "' is out of range");
        // A number that ends early, such as "12px", leaves r.ptr short of the end and is refused
        // whole.
        if (r.ec != std::errc() || r.ptr != digits.data() + digits.size())
            fail(line, shown + "'" + std::string(text) + "' is not a number");
        // The words "inf" and "nan" parse as numbers, and NaN would slip through the limit below
        // because comparisons with it are false.
        if (!std::isfinite(value)) fail(line, shown + "NaN or infinite value");
        // Exactly 1e6 still passes. The limit is also what lets build cast a stored number to int
        // without overflow.
        if (std::fabs(value) > kParticleMaxMagnitude)
            fail(line, shown + num(value) + " is beyond the limit of +-" + num(kParticleMaxMagnitude));
        return value;
    }

    std::string_view s_;
    size_t pos_ = 0;
    int line_ = 1;
};

// ---------------------------------------------------------------- raw values -> config
bool isBlendFactor(double v) {
    // GL_ZERO, GL_ONE, GL_SRC_COLOR .. GL_SRC_ALPHA_SATURATE
    return v == 0 || v == 1 || (v >= 0x300 && v <= 0x308 && v == std::floor(v));
}

// Reads the slots in a fixed order and throws at the first bad one, so a file with several bad
// values reports one of them, not always the one nearest the top.
ParticleConfig build(const RawValues& raw, std::vector<std::string>& warnings) {
    auto has = [&](Key k) { return raw.line[k] != 0; };
    auto get = [&](Key k, float fallback) { return has(k) ? static_cast<float>(raw.number[k]) : fallback; };
    // The fallback is for the value alone. An absent variance is 0, and a variance given without
    // its value varies around the fallback.
    auto varied = [&](Key v, Key var, float fallback) { return Varied{get(v, fallback), get(var, 0)}; };
    auto lineOf = [&](Key k) { return has(k) ? raw.line[k] : raw.dictEndLine; };
    auto failKey = [&](Key k, const std::string& why) {
        Reader::fail(lineOf(k), std::string(keyName(k)) + " " + why);
    };

    // These two have no usable default, since the emission rate comes from them. With both absent,
    // maxParticles is the one reported.
    for (Key k : {MaxParticles, Life})
        if (!has(k)) Reader::fail(raw.dictEndLine, "missing key " + std::string(keyName(k)));

    ParticleConfig c;
    const double maxParticles = raw.number[MaxParticles];
    // Tested before the cast to int, which would turn 12.5 into 12 without a word. Zero is allowed
    // and gives a rate of 0.
    if (maxParticles < 0 || maxParticles != std::floor(maxParticles))
        failKey(MaxParticles, num(maxParticles) + " is not a whole number of particles");
    c.maxParticles = static_cast<int>(maxParticles);
    // The cap comes before the rate is computed, so the rate follows the capped count: 5000
    // particles living 4 seconds become 2000, emitted at 500 per second.
    if (c.maxParticles > kParticleMaxParticles) {
        warnings.push_back(std::to_string(lineOf(MaxParticles)) + ": maxParticles " + std::to_string(c.maxParticles) +
                           " is above the cap of " + std::to_string(kParticleMaxParticles) + "; " +
                           std::to_string(kParticleMaxParticles) + " used");
        c.maxParticles = kParticleMaxParticles;
    }

    c.lifespan = varied(Life, LifeVar, 0);
    if (c.lifespan.value < 0) failKey(Life, "must not be negative");
    // A lifespan of 0 gives no rate: such an effect emits nothing.
    c.emissionRate = c.lifespan.value > 0 ? c.maxParticles / static_cast<double>(c.lifespan.value) : 0;

    const double type = get(EmitterTypeKey, 0);
    if (type != 0 && type != 1) failKey(EmitterTypeKey, num(type) + " is neither 0 (gravity) nor 1 (radius)");
    c.emitterType = type == 1 ? EmitterType::Radius : EmitterType::Gravity;

    // Checked on the raw numbers, before they become int. An absent key is passed over and keeps
    // the default from the struct.
    for (Key k : {BlendSource, BlendDestination})
        if (has(k) && !isBlendFactor(raw.number[k])) failKey(k, num(raw.number[k]) + " is not a GL blend factor");
    // The default makes a round trip through float, which is exact for integers this small.
    c.blendFuncSource = static_cast<int>(get(BlendSource, static_cast<float>(c.blendFuncSource)));
    c.blendFuncDestination = static_cast<int>(get(BlendDestination, static_cast<float>(c.blendFuncDestination)));

    c.duration = get(Duration, -1);
    c.angle = varied(Angle, AngleVar, 0);
    c.startSize = varied(StartSize, StartSizeVar, 0);
    // The fallback of -1 is the mark for keeping the start size; 0 would instead shrink particles
    // to nothing.
    c.finishSize = varied(FinishSize, FinishSizeVar, -1);
    c.rotationStart = varied(RotationStart, RotationStartVar, 0);
    c.rotationEnd = varied(RotationEnd, RotationEndVar, 0);
    // Value and variance keys paired per channel in r, g, b, a order, which is the index order of
    // the color arrays. Absent channels become 1, so a file without colors gives opaque white.
    const Key startKeys[4][2] = {{StartR, StartRVar}, {StartG, StartGVar}, {StartB, StartBVar}, {StartA, StartAVar}};
    const Key finishKeys[4][2] = {
        {FinishR, FinishRVar}, {FinishG, FinishGVar}, {FinishB, FinishBVar}, {FinishA, FinishAVar}};
    for (int i = 0; i < 4; ++i) {
        c.startColor[i] = varied(startKeys[i][0], startKeys[i][1], 1);
        c.finishColor[i] = varied(finishKeys[i][0], finishKeys[i][1], 1);
    }
    c.sourcePosition = {get(SourceX, 0), get(SourceY, 0)};
    c.sourcePositionVariance = {get(SourceVarX, 0), get(SourceVarY, 0)};
    c.speed = varied(Speed, SpeedVar, 0);
    c.gravity = {get(GravityX, 0), get(GravityY, 0)};
    c.radialAcceleration = varied(RadialAccel, RadialAccelVar, 0);
    c.tangentialAcceleration = varied(TangentialAccel, TangentialAccelVar, 0);
    c.maxRadius = varied(MaxRadius, MaxRadiusVar, 0);
    c.minRadius = varied(MinRadius, MinRadiusVar, 0);
    c.rotatePerSecond = varied(RotatePerSecond, RotatePerSecondVar, 0);
    c.textureFileName = raw.texture;
    return c;
}

}  // namespace

ParticleParseResult parseParticleConfig(std::string_view bytes) {
    ParticleParseResult result;
    if (bytes.size() > kParticleFileMaxBytes) {
        result.error = "1: file of " + std::to_string(bytes.size()) + " bytes is above the limit of " +
                       std::to_string(kParticleFileMaxBytes) + " bytes";
        return result;
    }
    try {
        // Holds its own numbers and strings and no views, so it stays usable after the temporary
        // Reader is gone.
        RawValues raw;
        Reader(bytes).parseDocument(raw);
        result.config = build(raw, result.warnings);
        // Built only after build has succeeded, because the message depends on the texture name
        // and is of use only with a config.
        if (raw.embeddedTextureLine)
            result.skipped.push_back(std::to_string(raw.embeddedTextureLine) + ": " + std::string(kEmbeddedTextureKey) +
                                     " (a picture inside the file) is not read: the effect draws " +
                                     (raw.texture.empty() ? std::string("its default dot") : "'" + raw.texture + "'"));
    } catch (const Failure& f) {
        // build may have added a warning before it threw, for example a clamped count followed by
        // a bad blend factor. Clearing all three leaves a failed result with nothing but its
        // error.
        result.config.reset();
        result.warnings.clear();
        result.skipped.clear();
        result.error = std::to_string(f.line) + ": " + f.reason;
    }
    return result;
}

}  // namespace eng
