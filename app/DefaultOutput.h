#ifndef TC_DEFAULT_OUTPUT_H
#define TC_DEFAULT_OUTPUT_H

#include <optional>

#include <Message.h>
#include <Messenger.h>

// The default output window an 'sdot' names, or nothing when it names none.
// The application adds, beside the window's pointer, a messenger it made when
// the window surely existed: by the time the pipeline or the plug-in manager
// reads the message the window may have quit (the program quitting at once),
// and a messenger made from the pointer then reads freed memory. Messages
// that carry only the pointer are aimed at it as before.
std::optional<BMessenger> default_output_of(const BMessage* message);

#endif
