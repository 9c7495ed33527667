// Start-to-first-frame and idle resident memory of window programs, measured
// from outside as a desktop would see them.
//
//   window_startup <runs> <program> [-- <program>]...
//
// For each run of each program (the programs take turns, so that a change in
// the machine's load falls on all of them alike) the clock starts just before
// fork(). The harness watches the root window for new top-level windows and
// puts a DAMAGE monitor on each; the first frame is the first damage, that is
// the first drawing, on a window after it was mapped. The window's contents
// are then left alone for a second and the child's VmRSS read as its idle
// resident memory. Each program gets one run first that is not counted, to
// fill the file system and font caches. Prints one line per program: the
// median and the fastest first frame in milliseconds and the median idle RSS
// in kB.

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Program {
    std::vector<char *> argv; // null-terminated
    std::vector<double> firstFrameMs;
    std::vector<long> idleRssKb;
};

struct Run {
    double firstFrameMs = -1;
    long idleRssKb = -1;
};

long ReadRssKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long value = -1;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            break;
        }
        status.ignore(1 << 12, '\n');
    }
    return value;
}

[[noreturn]] void Die(const char *what)
{
    std::fprintf(stderr, "window_startup: %s\n", what);
    std::exit(1);
}

Run MeasureOnce(const Program &program)
{
    auto *conn = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(conn))
        Die("cannot open the display");
    const auto *damageExt = xcb_get_extension_data(conn, &xcb_damage_id);
    if (!damageExt || !damageExt->present)
        Die("the X server has no DAMAGE extension");
    free(xcb_damage_query_version_reply(conn, xcb_damage_query_version(conn, 1, 1), nullptr));
    const auto damageNotify = static_cast<uint8_t>(damageExt->first_event + XCB_DAMAGE_NOTIFY);

    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(conn, root, XCB_CW_EVENT_MASK, &mask);
    free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));

    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        Die("fork failed");
    if (pid == 0) {
        close(xcb_get_file_descriptor(conn));
        execvp(program.argv[0], program.argv.data());
        std::perror(program.argv[0]);
        _exit(127);
    }

    std::map<xcb_window_t, bool> mapped; // windows with a damage monitor
    auto watch = [&](xcb_window_t window) {
        if (mapped.count(window))
            return;
        mapped[window] = false;
        xcb_damage_create(conn, xcb_generate_id(conn), window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(conn);
    };

    Run run;
    const auto deadline = start + std::chrono::seconds(30);
    while (run.firstFrameMs < 0) {
        std::unique_ptr<xcb_generic_event_t, decltype(&free)> event(xcb_poll_for_event(conn),
                                                                    &free);
        if (!event) {
            if (xcb_connection_has_error(conn))
                Die("lost the display");
            if (Clock::now() > deadline || waitpid(pid, nullptr, WNOHANG) == pid)
                break;
            pollfd fd{xcb_get_file_descriptor(conn), POLLIN, 0};
            poll(&fd, 1, 100);
            continue;
        }
        const auto type = static_cast<uint8_t>(event->response_type & 0x7f);
        if (type == XCB_CREATE_NOTIFY) {
            watch(reinterpret_cast<xcb_create_notify_event_t *>(event.get())->window);
        } else if (type == XCB_MAP_NOTIFY) {
            const auto window = reinterpret_cast<xcb_map_notify_event_t *>(event.get())->window;
            watch(window);
            mapped[window] = true;
        } else if (type == damageNotify) {
            const auto *damage = reinterpret_cast<xcb_damage_notify_event_t *>(event.get());
            if (mapped[damage->drawable])
                run.firstFrameMs =
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
    }

    if (run.firstFrameMs >= 0) {
        usleep(1000 * 1000);
        run.idleRssKb = ReadRssKb(pid);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    xcb_disconnect(conn);
    return run;
}

template <typename T> T Median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        Die("usage: window_startup <runs> <program> [args...] [-- <program> [args...]]...");
    const int runs = std::atoi(argv[1]);
    if (runs < 1)
        Die("runs must be 1 or more");

    std::vector<Program> programs(1);
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i]) == "--") {
            programs.emplace_back();
            continue;
        }
        programs.back().argv.push_back(argv[i]);
    }
    for (auto &program : programs) {
        if (program.argv.empty())
            Die("empty program");
        program.argv.push_back(nullptr);
        if (MeasureOnce(program).firstFrameMs < 0)
            Die("a window never showed");
    }

    for (int run = 0; run < runs; ++run)
        for (auto &program : programs) {
            const Run result = MeasureOnce(program);
            if (result.firstFrameMs < 0 || result.idleRssKb < 0)
                Die("a window never showed");
            program.firstFrameMs.push_back(result.firstFrameMs);
            program.idleRssKb.push_back(result.idleRssKb);
        }

    for (const auto &program : programs)
        std::printf("%s first_frame_ms=%.1f first_frame_min_ms=%.1f idle_rss_kb=%ld\n",
                    program.argv[0], Median(program.firstFrameMs),
                    *std::min_element(program.firstFrameMs.begin(), program.firstFrameMs.end()),
                    Median(program.idleRssKb));
    return 0;
}
