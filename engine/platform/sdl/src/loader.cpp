// The functions of desktop.h for a program that opens the desktop module only when
// it first needs it: a headless run that draws nothing loads no SDL, X11 or sound
// library. The module lies beside the program.
#include "module.h"

#include <engine/director.h>
#include <engine/services.h>

#include <dlfcn.h>

#include <climits>
#include <string>
#include <unistd.h>

namespace eng::sdl {

namespace {

std::string besideTheProgram(const char* file) {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return file;
    std::string path(self, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/') + 1) + file;
}

// The module's entry, or null with why; opened once for the process.
const ModuleEntry* module(std::string& why) {
    static const ModuleEntry* entry = nullptr;
    static std::string error;
    static bool tried = false;
    if (!tried) {
        tried = true;
        const std::string path = besideTheProgram(PLAYDAY_DESKTOP_MODULE);
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);  // kept open for the process
        auto fn = handle ? reinterpret_cast<ModuleEntryFn>(dlsym(handle, kModuleEntryName)) : nullptr;
        const ModuleEntry* e = fn ? fn() : nullptr;
        if (e && e->version == kModuleVersion) entry = e;
        else {
            const char* d = dlerror();
            error = "the desktop module " + path + " cannot be used: " + (e ? "it is of another build" : d ? d : "no entry");
        }
    }
    why = error;
    return entry;
}

const ModuleEntry* module() {
    std::string why;
    return module(why);
}

// Opens the module at the first frame it is asked to draw, not when it is made:
// headless runs make one and mostly never draw.
class LaterRenderer : public Renderer {
public:
    explicit LaterRenderer(std::string root) : root_(std::move(root)) {}
    void drawFrame(Director& d) override {
        if (Renderer* r = real()) r->drawFrame(d);
    }
    bool screenshot(Director& d, const std::string& path, std::string& error) override {
        if (Renderer* r = real(error)) return r->screenshot(d, path, error);
        return false;
    }

private:
    Renderer* real() {
        std::string why;
        return real(why);
    }
    Renderer* real(std::string& why) {
        if (!real_)
            if (const ModuleEntry* m = module(why)) real_ = m->softwareRenderer(root_);
        return real_.get();
    }
    std::string root_;
    std::unique_ptr<Renderer> real_;
};

}  // namespace

bool displayAvailable(std::string& why) {
    const ModuleEntry* m = module(why);
    return m && m->displayAvailable(why);
}

PlatformParts desktopParts(const DesktopOptions& o) {
    const ModuleEntry* m = module();
    return m ? m->desktopParts(o) : PlatformParts{};
}

int runWindowLoop(std::function<bool()> beforeFrame) {
    const ModuleEntry* m = module();
    return m ? m->runWindowLoop(std::move(beforeFrame)) : 1;
}

LoopStats lastLoopStats() {
    const ModuleEntry* m = module();
    return m ? m->lastLoopStats() : LoopStats{};
}

std::unique_ptr<Renderer> softwareRenderer(const std::string& assetsRoot) {
    return std::make_unique<LaterRenderer>(assetsRoot);
}

std::unique_ptr<PictureDecoder> pictureDecoder() {
    const ModuleEntry* m = module();
    return m ? m->pictureDecoder() : nullptr;
}

}  // namespace eng::sdl
