// The program as a user meets it on a large font, timed from outside beside
// FontForge in the same run: each is started on a copy of IPAGothic (about
// 12,000 glyphs) under a virtual X server of its own, with user folders of
// its own, and the clock runs from the start to the chart (FontForge: its
// font view) drawn; then from a double click on the chart's "A" to the
// glyph window drawn.
//
// "Drawn" is read off the screen: it is grabbed every few milliseconds, and
// the moment is the first grab that equals the settled picture (unchanged
// for half a second) once that picture shows what was waited for (glyph
// cells; a glyph window opened over the chart). The grab's resolution, a
// few milliseconds, is in every figure.
//
// With MORVANE_BENCH_SHOTS set to a folder, the settled pictures are kept
// there as .ppm files.

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace morvane::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kFont = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 900;
// A picture unchanged this long is settled.
constexpr auto kSettle = 500ms;
constexpr auto kPollPause = 5ms;
constexpr auto kTimeout = 120s;

// The full path of a program on PATH; empty when there is none.
std::string FindOnPath(const std::string& name)
{
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// A child process, its output sent to a log file; stopped when destroyed.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Stop(); }

    // extraFd, when not negative, is handed to the child as descriptor 3.
    bool Start(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& log,
               int extraFd = -1)
    {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
        const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) pid_ = -1;
        return pid_ > 0;
    }

    bool Running()
    {
        if (pid_ <= 0) return false;
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
        return pid_ > 0;
    }

    void Stop()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        const auto until = Clock::now() + 5s;
        while (Clock::now() < until) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(10ms);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// A folder of its own for one run, removed afterwards.
struct RunFolder {
    fs::path path;
    RunFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "morvane-startup-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~RunFolder()
    {
        std::error_code error;
        if (!path.empty()) fs::remove_all(path, error);
    }
};

// The whole screen as 0xRRGGBB pixels.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

int Red(uint32_t p) { return static_cast<int>(p >> 16 & 0xff); }
int Green(uint32_t p) { return static_cast<int>(p >> 8 & 0xff); }
int Blue(uint32_t p) { return static_cast<int>(p & 0xff); }

// Writes a picture as a binary PPM.
void SavePicture(const Picture& picture, const std::string& name)
{
    const char* dir = std::getenv("MORVANE_BENCH_SHOTS");
    if (!dir || !*dir || picture.pixels.empty()) return;
    std::ofstream out(fs::path(dir) / (name + ".ppm"), std::ios::binary);
    out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
    for (uint32_t p : picture.pixels) {
        const char rgb[3] = {static_cast<char>(Red(p)), static_cast<char>(Green(p)), static_cast<char>(Blue(p))};
        out.write(rgb, 3);
    }
}

// This process's environment without its display.
std::vector<std::string> Environment()
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "XAUTHORITY=", 11) != 0) env.push_back(*e);
    return env;
}

// A virtual X server of its own: Xvfb takes the first free display and
// tells its number (-displayfd). Servers are started one at a time (the
// lock the end-to-end runs take), so two never try the same display; it
// does not reset when its last client leaves (-noreset), which would refuse
// a program connecting meanwhile.
class VirtualScreen {
public:
    ~VirtualScreen()
    {
        if (shared_) {
            XShmDetach(display_, &segment_);
            XDestroyImage(shared_);
            shmdt(segment_.shmaddr);
        }
        if (display_) XCloseDisplay(display_);
        server_.Stop();
    }

    // Empty when it runs, else the reason it does not.
    std::string Start(const fs::path& folder)
    {
        const std::string xvfb = FindOnPath("Xvfb");
        if (xvfb.empty()) return "Xvfb not found (package xvfb)";
        const std::string lockPath = (fs::temp_directory_path() / "morvane-xvfb.lock").string();
        const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lock >= 0) flock(lock, LOCK_EX);
        int fds[2];
        std::string number;
        if (pipe2(fds, O_CLOEXEC) == 0) {
            // Above 3, so that handing it over as 3 makes a copy that stays
            // open in the server.
            const int high = fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
            close(fds[1]);
            fds[1] = high;
            const std::string size = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
            if (server_.Start({xvfb, "-displayfd", "3", "-screen", "0", size, "-nolisten", "tcp", "-noreset"},
                              Environment(), (folder / "xvfb.log").string(), fds[1])) {
                close(fds[1]);
                fds[1] = -1;
                const auto until = Clock::now() + 30s;
                while (number.find('\n') == std::string::npos && Clock::now() < until) {
                    pollfd p{fds[0], POLLIN, 0};
                    if (poll(&p, 1, 100) <= 0) continue;
                    char buf[16];
                    const ssize_t n = read(fds[0], buf, sizeof buf);
                    if (n <= 0) break;
                    number.append(buf, static_cast<size_t>(n));
                }
            }
            close(fds[0]);
            if (fds[1] >= 0) close(fds[1]);
        }
        if (lock >= 0) close(lock);
        if (number.find('\n') == std::string::npos) return "Xvfb did not start";
        name_ = ":" + number.substr(0, number.find('\n'));
        display_ = XOpenDisplay(name_.c_str());
        if (!display_) return "no connection to the virtual X server";
        AttachSharedImage();
        return {};
    }

    const std::string& Name() const { return name_; }

    // The screen's picture, through shared memory where the server offers
    // it (the server then only copies it, rather than sending it down the
    // socket).
    bool Grab(Picture& picture)
    {
        const Window root = DefaultRootWindow(display_);
        XImage* image = shared_;
        if (image) {
            if (!XShmGetImage(display_, root, image, 0, 0, AllPlanes)) return false;
        } else {
            image = XGetImage(display_, root, 0, 0, kScreenWidth, kScreenHeight, AllPlanes, ZPixmap);
            if (!image) return false;
        }
        const bool plain = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 &&
                           image->green_mask == 0xff00 && image->blue_mask == 0xff;
        if (plain) {
            picture.width = image->width;
            picture.height = image->height;
            picture.pixels.resize(static_cast<size_t>(image->width) * image->height);
            for (int y = 0; y < image->height; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(image->data + static_cast<ptrdiff_t>(y) * image->bytes_per_line);
                uint32_t* out = &picture.pixels[static_cast<size_t>(y) * image->width];
                for (int x = 0; x < image->width; ++x) out[x] = row[x] & 0xffffff;
            }
        }
        if (image != shared_) XDestroyImage(image);
        return plain;
    }

    // Moves the pointer to the screen's corner, where no window is.
    void ParkPointer()
    {
        XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, kScreenWidth - 1, kScreenHeight - 1);
        XSync(display_, False);
    }

    // A double click of the first button at x, y, as the mouse gives it
    // (through the XTest extension), the pointer parked right after so that
    // no hover help comes up over what is timed. The moment of the second
    // press, or nothing with the reason in why.
    std::optional<Clock::time_point> DoubleClick(int x, int y, std::string& why)
    {
        // libXtst comes with xdotool; its call has kept this form since
        // X11R6.
        using FakeButton = int (*)(Display*, unsigned int, Bool, unsigned long);
        static void* const xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        const auto fake = xtst ? reinterpret_cast<FakeButton>(dlsym(xtst, "XTestFakeButtonEvent")) : nullptr;
        if (!fake) {
            why = "libXtst.so.6 not found (package libxtst6)";
            return std::nullopt;
        }
        XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, x, y);
        fake(display_, 1, True, CurrentTime);
        fake(display_, 1, False, CurrentTime);
        XSync(display_, False);
        std::this_thread::sleep_for(80ms);
        const auto second = Clock::now();
        fake(display_, 1, True, CurrentTime);
        XFlush(display_);
        fake(display_, 1, False, CurrentTime);
        ParkPointer();
        return second;
    }

private:
    void AttachSharedImage()
    {
        if (!XShmQueryExtension(display_)) return;
        const int screen = DefaultScreen(display_);
        XImage* image = XShmCreateImage(display_, DefaultVisual(display_, screen), DefaultDepth(display_, screen), ZPixmap,
                                        nullptr, &segment_, kScreenWidth, kScreenHeight);
        if (!image) return;
        segment_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
        if (segment_.shmid < 0) {
            XDestroyImage(image);
            return;
        }
        segment_.shmaddr = image->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
        segment_.readOnly = False;
        // A server that cannot reach the segment answers with an error,
        // which would end this process by default.
        static bool refused;
        refused = false;
        XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) {
            refused = true;
            return 0;
        });
        bool attached = segment_.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display_, &segment_);
        XSync(display_, False);
        XSetErrorHandler(before);
        attached = attached && !refused;
        // Marked for removal at once: it goes when both sides have let go.
        shmctl(segment_.shmid, IPC_RMID, nullptr);
        if (!attached) {
            if (segment_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment_.shmaddr);
            image->data = nullptr;
            XDestroyImage(image);
            return;
        }
        shared_ = image;
    }

    Child server_;
    std::string name_;
    Display* display_ = nullptr;
    XShmSegmentInfo segment_{};
    XImage* shared_ = nullptr;
};

// Where the glyph cells of a chart are: the horizontal spans of its columns
// and the vertical spans of the pictures of its rows, left to right and top
// to bottom.
struct CellGrid {
    std::vector<std::pair<int, int>> columns;
    std::vector<std::pair<int, int>> rows;
    bool Shown() const { return columns.size() >= 4 && rows.size() >= 2; }
    // The middle of the picture of the index-th cell shown, reading order.
    std::optional<std::pair<int, int>> Middle(size_t index) const
    {
        if (columns.empty() || index / columns.size() >= rows.size()) return std::nullopt;
        const auto& c = columns[index % columns.size()];
        const auto& r = rows[index / columns.size()];
        return std::make_pair((c.first + c.second) / 2, (r.first + r.second) / 2);
    }
};

// Spans [start, end) of the true runs.
std::vector<std::pair<int, int>> Runs(const std::vector<bool>& values, int offset)
{
    std::vector<std::pair<int, int>> out;
    int start = -1;
    for (int i = 0; i <= static_cast<int>(values.size()); ++i) {
        const bool v = i < static_cast<int>(values.size()) && values[i];
        if (v && start < 0) start = i;
        if (!v && start >= 0) {
            out.emplace_back(start + offset, i + offset);
            start = -1;
        }
    }
    return out;
}

// Our chart: every cell has a light yellow caption band (dark yellow when
// selected) over its picture.
CellGrid MorvaneCells(const Picture& picture)
{
    auto caption = [](uint32_t p) { return p == 0xffff80 || p == 0x808000; };
    int left = picture.width, right = -1, top = picture.height, bottom = -1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (caption(picture.At(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    CellGrid grid;
    if (right < 0) return grid;
    std::vector<bool> inColumn(static_cast<size_t>(right - left + 1)), inRow(static_cast<size_t>(bottom - top + 1));
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (caption(picture.At(x, y))) inColumn[x - left] = inRow[y - top] = true;
    grid.columns = Runs(inColumn, left);
    const std::vector<std::pair<int, int>> captions = Runs(inRow, top);
    // A cell's picture lies between its caption and the next row's.
    for (size_t i = 0; i + 1 < captions.size(); ++i) grid.rows.emplace_back(captions[i].second, captions[i + 1].first);
    return grid;
}

// FontForge's font view: cells ruled by one-pixel lines, each a label row
// over a picture.
CellGrid FontForgeCells(const Picture& picture)
{
    auto dark = [](uint32_t p) { return std::max({Red(p), Green(p), Blue(p)}) <= 160; };
    auto light = [](uint32_t p) { return std::min({Red(p), Green(p), Blue(p)}) >= 200; };
    // A rule across is a line of dark pixels between light ones, broken
    // only where rules cross.
    std::vector<int> across, down;
    for (int y = 1; y + 1 < picture.height; ++y) {
        int n = 0;
        for (int x = 0; x < picture.width; ++x)
            n += dark(picture.At(x, y)) && light(picture.At(x, y - 1)) && light(picture.At(x, y + 1));
        if (n >= 400) across.push_back(y);
    }
    if (across.size() < 2) return {};
    // A rule down is dark all the way between the first rule across and the
    // last (a glyph's stem stops at the light label rows), with light beside
    // it on one side at least (the left edge has the bare screen on its
    // left).
    const int top = across.front(), bottom = across.back();
    for (int x = 1; x + 1 < picture.width; ++x) {
        int dim = 0, beside = 0;
        for (int y = top; y <= bottom; ++y) {
            dim += dark(picture.At(x, y));
            beside += light(picture.At(x - 1, y)) || light(picture.At(x + 1, y));
        }
        const int height = bottom - top + 1;
        if (dim * 10 >= height * 9 && beside * 2 >= height) down.push_back(x);
    }
    CellGrid grid;
    for (size_t i = 0; i + 1 < down.size(); ++i)
        if (down[i + 1] - down[i] >= 20 && down[i + 1] - down[i] <= 200) grid.columns.emplace_back(down[i] + 1, down[i + 1]);
    // The label rows are the short bands; the pictures the tall ones.
    for (size_t i = 0; i + 1 < across.size(); ++i)
        if (across[i + 1] - across[i] > 30) grid.rows.emplace_back(across[i] + 1, across[i + 1]);
    return grid;
}

struct Peer {
    const char* name;
    std::string program;        // full path; empty when missing
    const char* missing;        // the reason it is missing
    std::vector<std::string> options;
    CellGrid (*cells)(const Picture&);
    size_t cellOfA;             // the cell of "A" among those shown at first
};

Peer Morvane()
{
#ifdef MORVANE_PROGRAM
    const std::string program = MORVANE_PROGRAM;
#else
    const std::string program;
#endif
    return {"morvane", access(program.c_str(), X_OK) == 0 ? program : std::string(), "the program is not built",
            {"-nologo"}, MorvaneCells, 0x41};
}

Peer FontForge()
{
    // Its font view opens scrolled to the row of "@".
    return {"fontforge", FindOnPath("fontforge"), "fontforge not found (package fontforge)", {"-nosplash"},
            FontForgeCells, 1};
}

// The environment of a run: the virtual display and user folders of its own.
std::vector<std::string> RunEnvironment(const std::string& display, const fs::path& folder)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        if (key == "DISPLAY" || key == "XAUTHORITY" || key == "WAYLAND_DISPLAY" || key == "QT_QPA_PLATFORM" ||
            key == "ASAN_OPTIONS" || key.rfind("XDG_", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("QT_QPA_PLATFORM=xcb");
    // A sanitizer build of the program: libxkbcommon copies a keymap name
    // without its terminating zero, which the strict check stops at.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":strict_string_checks=0:detect_leaks=0");
    for (const char* d : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const fs::path dir = folder / d;
        fs::create_directories(dir);
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
        env.push_back(std::string(d) + "=" + dir.string());
    }
    return env;
}

// Grabs the screen until its picture has settled on one that `wanted`
// accepts; the moment of the first grab of that picture, or nothing (with
// the reason in why) when the program ended or the time ran out.
std::optional<Clock::time_point> WaitForDrawn(VirtualScreen& screen, Child& program, Picture& picture,
                                              const std::function<bool(const Picture&)>& wanted, std::string& why)
{
    const auto start = Clock::now();
    Picture next;
    picture = Picture();
    bool judged = false;
    Clock::time_point since{};
    for (;;) {
        if (!screen.Grab(next)) {
            why = "the screen could not be read";
            return std::nullopt;
        }
        // The picture was on the screen by the time the grab came back.
        const auto now = Clock::now();
        if (next.pixels != picture.pixels) {
            std::swap(picture, next);
            since = now;
            judged = false;
        } else if (!judged && now - since >= kSettle) {
            judged = true;
            if (wanted(picture)) return since;
        }
        if (!program.Running()) {
            why = "the program ended";
            return std::nullopt;
        }
        if (now - start > kTimeout) {
            why = "nothing wanted was drawn in time";
            return std::nullopt;
        }
        std::this_thread::sleep_for(kPollPause);
    }
}

// One start of a peer on a copy of the font, to its chart drawn.
struct Session {
    RunFolder folder;
    VirtualScreen screen;
    Child program;
    Picture chart;
    std::string why;

    // The seconds from the start to the chart drawn; negative on failure.
    double Open(const Peer& peer)
    {
        if (peer.program.empty()) {
            why = peer.missing;
            return -1;
        }
        if (!fs::exists(kFont)) {
            why = std::string("needs ") + kFont + " (package fonts-ipafont-gothic)";
            return -1;
        }
        if (folder.path.empty()) {
            why = "no temporary folder";
            return -1;
        }
        why = screen.Start(folder.path);
        if (!why.empty()) return -1;
        screen.ParkPointer();
        const fs::path font = folder.path / "ipag.ttf";
        std::error_code error;
        fs::copy_file(kFont, font, error);
        if (error) {
            why = "the font could not be copied";
            return -1;
        }
        std::vector<std::string> args{peer.program};
        args.insert(args.end(), peer.options.begin(), peer.options.end());
        args.push_back(font.string());
        const std::vector<std::string> env = RunEnvironment(screen.Name(), folder.path);
        const auto start = Clock::now();
        if (!program.Start(args, env, (folder.path / "program.log").string())) {
            why = "the program would not start";
            return -1;
        }
        const auto drawn = WaitForDrawn(screen, program, chart,
                                        [&](const Picture& p) { return peer.cells(p).Shown(); }, why);
        if (!drawn) return -1;
        return std::chrono::duration<double>(*drawn - start).count();
    }

    // The seconds from a double click on the cell of "A" to a glyph window
    // drawn over the chart; negative on failure.
    double OpenGlyph(const Peer& peer, Picture& glyph)
    {
        const auto cell = peer.cells(chart).Middle(peer.cellOfA);
        if (!cell) {
            why = "the chart does not show the cell of A";
            return -1;
        }
        const auto clicked = screen.DoubleClick(cell->first, cell->second, why);
        if (!clicked) return -1;
        // A window over the chart changes much more than the selection of
        // a cell.
        const auto drawn = WaitForDrawn(
            screen, program, glyph,
            [&](const Picture& p) {
                size_t changed = 0;
                for (size_t i = 0; i < p.pixels.size(); ++i) changed += p.pixels[i] != chart.pixels[i];
                return changed >= 20000;
            },
            why);
        if (!drawn) return -1;
        return std::chrono::duration<double>(*drawn - *clicked).count();
    }
};

void BM_OpenFont(benchmark::State& state, Peer (*make)())
{
    const Peer peer = make();
    for (auto _ : state) {
        Session session;
        const double seconds = session.Open(peer);
        if (seconds < 0) {
            state.SkipWithError(session.why.c_str());
            return;
        }
        state.SetIterationTime(seconds);
        SavePicture(session.chart, std::string(peer.name) + "-chart");
    }
}

void BM_OpenGlyph(benchmark::State& state, Peer (*make)())
{
    const Peer peer = make();
    for (auto _ : state) {
        Session session;
        Picture glyph;
        const double seconds = session.Open(peer) < 0 ? -1 : session.OpenGlyph(peer, glyph);
        if (seconds < 0) {
            state.SkipWithError(session.why.c_str());
            return;
        }
        state.SetIterationTime(seconds);
        SavePicture(glyph, std::string(peer.name) + "-glyph");
    }
}

BENCHMARK_CAPTURE(BM_OpenFont, morvane, Morvane)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenFont, fontforge, FontForge)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenGlyph, morvane, Morvane)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenGlyph, fontforge, FontForge)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvane::bench
