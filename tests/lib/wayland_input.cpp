// A virtual keyboard and a virtual pointer on a wlroots compositor's seat
// (sway), for the window suite's input on Wayland, where no client can fake
// input otherwise. Both stay on the seat while it runs, so that a window
// keeps its keyboard focus and programs see a pointer from their start. It
// takes one command a line on its standard input:
//   keymap PATH   the keyboard's keymap (XKB text ending in a NUL) from a file
//   mods MASK     the modifiers held, as a mask of XKB's real modifiers
//   key CODE      a press and release of the key (evdev code: XKB's less 8)
//   move X Y      the pointer to (X, Y) of the output layout
//   press B       button B down (1 left, 2 middle, 3 right)
//   release B     button B up
//   sync          answers "ok" once the compositor has handled all before it
//   wayland_input WIDTH HEIGHT   (the layout's size; WAYLAND_DISPLAY names it)
//
// Debian ships no header for these protocols (zwp_virtual_keyboard_v1,
// zwlr_virtual_pointer_v1), so their interfaces are described here: the
// requests in their protocol order, each with its wire signature.

#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// wl_message takes its argument types as pointers to non-const pointers.
const wl_interface *no_types[5] = {};

// clang-format off
const wl_message keyboard_requests[] = {
    {"keymap", "uhu", no_types},
    {"key", "uuu", no_types},
    {"modifiers", "uuuu", no_types},
    {"destroy", "", no_types},
};
const wl_message pointer_requests[] = {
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
enum KeyboardRequest : uint32_t { keymap = 0, key = 1, modifiers = 2, keyboard_destroy = 3 };
enum PointerRequest : uint32_t { motion_absolute = 1, button = 2, frame = 4, pointer_destroy = 8 };

constexpr wl_interface Interface(const char *name, const wl_message *requests, std::size_t count)
{
    return {.name = name,
            .version = 1,
            .method_count = static_cast<int>(count),
            .methods = requests,
            .event_count = 0,
            .events = nullptr};
}

extern const wl_interface keyboard_interface;
extern const wl_interface pointer_interface;
const wl_interface *create_keyboard_types[] = {&wl_seat_interface, &keyboard_interface};
const wl_interface *create_pointer_types[] = {&wl_seat_interface, &pointer_interface};
const wl_message keyboard_manager_requests[] = {
    {"create_virtual_keyboard", "on", create_keyboard_types}};
const wl_message pointer_manager_requests[] = {
    {"create_virtual_pointer", "?on", create_pointer_types}};

extern const wl_interface keyboard_interface =
    Interface("zwp_virtual_keyboard_v1", keyboard_requests, std::size(keyboard_requests));
extern const wl_interface pointer_interface =
    Interface("zwlr_virtual_pointer_v1", pointer_requests, std::size(pointer_requests));
const wl_interface keyboard_manager_interface =
    Interface("zwp_virtual_keyboard_manager_v1", keyboard_manager_requests,
              std::size(keyboard_manager_requests));
const wl_interface pointer_manager_interface =
    Interface("zwlr_virtual_pointer_manager_v1", pointer_manager_requests,
              std::size(pointer_manager_requests));

struct Globals {
    wl_seat *seat = nullptr;
    wl_proxy *keyboard_manager = nullptr;
    wl_proxy *pointer_manager = nullptr;
};

void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto *g = static_cast<Globals *>(data);
    const auto bind = [&](const wl_interface &which) {
        return static_cast<wl_proxy *>(wl_registry_bind(registry, name, &which, 1));
    };
    if (!g->seat && std::strcmp(interface, wl_seat_interface.name) == 0)
        g->seat = reinterpret_cast<wl_seat *>(bind(wl_seat_interface));
    else if (std::strcmp(interface, keyboard_manager_interface.name) == 0)
        g->keyboard_manager = bind(keyboard_manager_interface);
    else if (std::strcmp(interface, pointer_manager_interface.name) == 0)
        g->pointer_manager = bind(pointer_manager_interface);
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

int Fail(const std::string &why)
{
    std::cerr << "wayland_input: " << why << '\n';
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return Fail("usage: wayland_input WIDTH HEIGHT");
    const auto width = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
    const auto height = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));

    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return Fail("cannot connect to the compositor");
    Globals g;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, &g);
    wl_display_roundtrip(display);
    if (!g.seat || !g.keyboard_manager || !g.pointer_manager)
        return Fail("the compositor offers no seat, or no virtual keyboard or pointer");
    wl_proxy *keyboard =
        wl_proxy_marshal_flags(g.keyboard_manager, 0, &keyboard_interface, 1, 0, g.seat, nullptr);
    wl_proxy *pointer =
        wl_proxy_marshal_flags(g.pointer_manager, 0, &pointer_interface, 1, 0, g.seat, nullptr);

    for (std::string verb; std::cin >> verb;) {
        if (verb == "keymap") {
            std::string path;
            std::cin >> path;
            const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat st {};
            if (fd < 0 || fstat(fd, &st) != 0)
                return Fail("cannot read the keymap " + path);
            wl_proxy_marshal_flags(keyboard, keymap, nullptr, 1, 0,
                                   WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   static_cast<uint32_t>(st.st_size));
            close(fd); // the message holds a copy of the descriptor
        } else if (verb == "mods") {
            uint32_t mask = 0;
            std::cin >> mask;
            wl_proxy_marshal_flags(keyboard, modifiers, nullptr, 1, 0, mask, 0u, 0u, 0u);
        } else if (verb == "key") {
            uint32_t code = 0;
            std::cin >> code;
            wl_proxy_marshal_flags(keyboard, key, nullptr, 1, 0, now_ms(), code,
                                   WL_KEYBOARD_KEY_STATE_PRESSED);
            wl_proxy_marshal_flags(keyboard, key, nullptr, 1, 0, now_ms(), code,
                                   WL_KEYBOARD_KEY_STATE_RELEASED);
        } else if (verb == "move") {
            uint32_t x = 0, y = 0;
            std::cin >> x >> y;
            wl_proxy_marshal_flags(pointer, motion_absolute, nullptr, 1, 0, now_ms(), x, y, width,
                                   height);
            wl_proxy_marshal_flags(pointer, frame, nullptr, 1, 0);
        } else if (verb == "press" || verb == "release") {
            std::size_t which = 0;
            std::cin >> which;
            if (which < 1 || which > std::size(button_codes))
                return Fail("no button " + std::to_string(which));
            wl_proxy_marshal_flags(pointer, button, nullptr, 1, 0, now_ms(),
                                   button_codes[which - 1],
                                   verb == "press" ? WL_POINTER_BUTTON_STATE_PRESSED
                                                   : WL_POINTER_BUTTON_STATE_RELEASED);
            wl_proxy_marshal_flags(pointer, frame, nullptr, 1, 0);
        } else if (verb == "sync") {
            // The compositor answers the round trip after every request before it.
            if (wl_display_roundtrip(display) < 0)
                return Fail("lost the compositor");
            std::cout << "ok" << std::endl;
        } else {
            return Fail("unknown command " + verb);
        }
        if (!std::cin)
            return Fail("a command without its argument: " + verb);
    }
    wl_proxy_marshal_flags(pointer, pointer_destroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
    wl_proxy_marshal_flags(keyboard, keyboard_destroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
