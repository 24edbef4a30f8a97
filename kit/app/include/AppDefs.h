#pragma once
// System message codes.

#include "SupportDefs.h"

enum : uint32 {
    B_ABOUT_REQUESTED = '_ABR',
    B_ARGV_RECEIVED = '_ARG',
    B_QUIT_REQUESTED = '_QRQ',
    B_READY_TO_RUN = '_RTR',
    B_REFS_RECEIVED = '_RRC',
    // A single-launch application started again without arguments.
    B_SILENT_RELAUNCH = '_SRL',
    B_APP_ACTIVATED = '_ACT',
    B_WINDOW_ACTIVATED = '_WAC',
    B_WINDOW_MOVED = '_WMV',
    B_WINDOW_RESIZED = '_WRS',
    B_KEY_DOWN = '_KYD',
    B_KEY_UP = '_KYU',
    B_MODIFIERS_CHANGED = '_MCH',
    B_MOUSE_DOWN = '_MDN',
    B_MOUSE_MOVED = '_MMV',
    B_MOUSE_UP = '_MUP',
    B_MOUSE_WHEEL_CHANGED = '_MWC',
    B_PULSE = '_PUL',
    B_VIEW_RESIZED = '_VRS',
    B_VIEW_MOVED = '_VMV',
    B_SIMPLE_DATA = 'DATA',
    B_NO_REPLY = '_NRP',
    B_MESSAGE_NOT_UNDERSTOOD = '_NUN',
    B_CONTROL_INVOKED = '_CIV',
    B_CONTROL_MODIFIED = '_CMD',
    B_CANCEL = '_CNC',
    B_SAVE_REQUESTED = '_SVR',
    B_INPUT_METHOD_EVENT = '_IME',
    // Editing commands a text view takes from a menu or a shortcut.
    B_CUT = 'CCUT',
    B_COPY = 'COPY',
    B_PASTE = 'PSTE',
    B_SELECT_ALL = 'SALL',
};

// Scripting: commands about a property that the message's specifiers name,
// and the reply they get (Handler.h tells the convention).
enum : uint32 {
    B_GET_PROPERTY = 'PGET',
    B_SET_PROPERTY = 'PSET',
    B_COUNT_PROPERTIES = 'PCNT',
    B_GET_SUPPORTED_SUITES = 'SUIT',
    B_REPLY = 'RPLY',
};
