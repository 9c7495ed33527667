// A virtual pointer on a wlroots compositor's seat (sway), for the window
// suite's clicks on Wayland, where no client can fake input otherwise. It
// stays on the seat while it runs, so that programs see a pointer from their
// start, and takes one command a line on its standard input:
//   move X Y      the pointer to (X, Y) of the output layout
//   press B       button B down (1 left, 2 middle, 3 right)
//   release B     button B up
// and answers each with "ok" once the compositor has handled it.
//   wayland_pointer WIDTH HEIGHT   (the layout's size; WAYLAND_DISPLAY names it)
//
// Debian ships no header for zwlr_virtual_pointer_v1, so its two interfaces
// are described here: the requests in their protocol order, each with its
// wire signature.

#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

namespace {

// wl_message takes its argument types as pointers to non-const pointers.
const wl_interface *no_types[5] = {};

extern const wl_interface virtual_pointer_interface;
const wl_interface *create_types[] = {&wl_seat_interface, &virtual_pointer_interface};

// clang-format off
const wl_message virtual_pointer_requests[] = {
    {"motion", "uff", no_types},
    {"motion_absolute", "uuuuu", no_types},
    {"button", "uuu", no_types},
    {"axis", "uuf", no_types},
    {"frame", "", no_types},
    {"axis_source", "u", no_types},
    {"axis_stop", "uu", no_types},
    {"axis_discrete", "uufi", no_types},
    {"destroy", "", no_types},
};
// clang-format on
enum VirtualPointerRequest : uint32_t { motion_absolute = 1, button = 2, frame = 4, destroy = 8 };

extern const wl_interface virtual_pointer_interface = {
    .name = "zwlr_virtual_pointer_v1",
    .version = 1,
    .method_count = static_cast<int>(std::size(virtual_pointer_requests)),
    .methods = virtual_pointer_requests,
    .event_count = 0,
    .events = nullptr,
};

const wl_message manager_requests[] = {{"create_virtual_pointer", "?on", create_types}};
const wl_interface manager_interface = {
    .name = "zwlr_virtual_pointer_manager_v1",
    .version = 1,
    .method_count = static_cast<int>(std::size(manager_requests)),
    .methods = manager_requests,
    .event_count = 0,
    .events = nullptr,
};

struct Globals {
    wl_seat *seat = nullptr;
    wl_proxy *manager = nullptr;
};

void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto *g = static_cast<Globals *>(data);
    if (!g->seat && std::strcmp(interface, wl_seat_interface.name) == 0)
        g->seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, manager_interface.name) == 0)
        g->manager =
            static_cast<wl_proxy *>(wl_registry_bind(registry, name, &manager_interface, 1));
}

void global_remove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener registry_listener = {global, global_remove};

uint32_t now_ms()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Linux's input event codes of the buttons 1 (BTN_LEFT), 2 (BTN_MIDDLE)
// and 3 (BTN_RIGHT).
constexpr uint32_t button_codes[] = {0x110, 0x112, 0x111};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("usage: wayland_pointer WIDTH HEIGHT\n", stderr);
        return 2;
    }
    const auto width = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
    const auto height = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));

    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fputs("wayland_pointer: cannot connect to the compositor\n", stderr);
        return 1;
    }
    Globals g;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, &g);
    wl_display_roundtrip(display);
    if (!g.seat || !g.manager) {
        std::fputs("wayland_pointer: the compositor offers no seat or no "
                   "zwlr_virtual_pointer_manager_v1\n",
                   stderr);
        return 1;
    }
    wl_proxy *pointer = wl_proxy_marshal_flags(g.manager, 0, &virtual_pointer_interface,
                                               wl_proxy_get_version(g.manager), 0, g.seat, nullptr);
    wl_display_roundtrip(display);
    std::cout << "ready" << std::endl;

    for (std::string verb; std::cin >> verb;) {
        if (verb == "move") {
            uint32_t x = 0, y = 0;
            std::cin >> x >> y;
            wl_proxy_marshal_flags(pointer, motion_absolute, nullptr, 1, 0, now_ms(), x, y, width,
                                   height);
        } else if (verb == "press" || verb == "release") {
            std::size_t which = 0;
            std::cin >> which;
            if (which < 1 || which > std::size(button_codes)) {
                std::cerr << "wayland_pointer: no button " << which << '\n';
                return 2;
            }
            wl_proxy_marshal_flags(pointer, button, nullptr, 1, 0, now_ms(),
                                   button_codes[which - 1],
                                   verb == "press" ? WL_POINTER_BUTTON_STATE_PRESSED
                                                   : WL_POINTER_BUTTON_STATE_RELEASED);
        } else {
            std::cerr << "wayland_pointer: unknown command " << verb << '\n';
            return 2;
        }
        wl_proxy_marshal_flags(pointer, frame, nullptr, 1, 0);
        // The compositor answers the round trip after every request before it.
        if (!std::cin || wl_display_roundtrip(display) < 0)
            return 1;
        std::cout << "ok" << std::endl;
    }
    wl_proxy_marshal_flags(pointer, destroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
