/*
 * Maps status codes to short English texts for messages. The named constants are tried first; a
 * positive value without a case is taken as an errno number and given to the C library. Whatever
 * remains gets one general text, so the result is meant for people and does not identify the code.
 */
#include "Errors.h"

#include <cstring>

const char* strerror_status(int status)
{
    // There is no default label: a value without a case leaves the switch and reaches the checks
    // below it. Each constant must have a value of its own, since two equal case labels do not
    // compile.
    switch (status) {
    case B_OK:
        return "No error";
    case B_ERROR:
        return "General error";

    case B_NO_MEMORY:
        return "Out of memory";
    case B_IO_ERROR:
        return "I/O error";
    case B_PERMISSION_DENIED:
        return "Permission denied";
    case B_BAD_INDEX:
        return "Index out of range";
    case B_BAD_TYPE:
        return "Bad type";
    // Among others, get_setting_size returns this for text that is not a size, and
    // register_resource_table for a null table with a count above zero.
    case B_BAD_VALUE:
        return "Invalid argument";
    case B_MISMATCHED_VALUES:
        return "Mismatched values";
    // Not limited to files: get_setting_size returns it for an unset variable, and
    // unregister_resource_table for a table it does not know.
    case B_NAME_NOT_FOUND:
        return "Name not found";
    case B_NAME_IN_USE:
        return "Name in use";
    case B_TIMED_OUT:
        return "Operation timed out";
    case B_INTERRUPTED:
        return "Interrupted system call";
    case B_WOULD_BLOCK:
        return "Operation would block";
    case B_CANCELED:
        return "Operation canceled";
    case B_NO_INIT:
        return "Not initialized";
    case B_BUSY:
        return "Device or resource busy";
    case B_NOT_ALLOWED:
        return "Operation not allowed";
    case B_BAD_DATA:
        return "Bad data";
    case B_DONT_DO_THAT:
        return "Invalid operation";
    case B_UNSUPPORTED:
        return "Operation not supported";

    // Each kind of object has its own code for a bad id and, in several cases, another for running
    // out, so the text tells which kind was meant.
    case B_BAD_SEM_ID:
        return "Bad semaphore ID";
    case B_NO_MORE_SEMS:
        return "No more semaphores";
    case B_BAD_THREAD_ID:
        return "No such thread";
    case B_NO_MORE_THREADS:
        return "No more threads";
    case B_BAD_THREAD_STATE:
        return "Thread is in an inappropriate state";
    case B_BAD_TEAM_ID:
        return "Operation on invalid team";
    case B_NO_MORE_TEAMS:
        return "No more teams";
    case B_BAD_PORT_ID:
        return "Bad port ID";
    case B_NO_MORE_PORTS:
        return "No more ports available";
    case B_BAD_IMAGE_ID:
        return "Bad image ID";
    case B_BAD_ADDRESS:
        return "Bad address";
    case B_NOT_AN_EXECUTABLE:
        return "Not an executable";
    case B_MISSING_LIBRARY:
        return "Missing library";
    case B_MISSING_SYMBOL:
        return "Symbol not found";

    case B_BAD_REPLY:
        return "Bad reply";
    case B_DUPLICATE_REPLY:
        return "Duplicate reply";
    case B_MESSAGE_TO_SELF:
        return "Can't send message to self";
    case B_BAD_HANDLER:
        return "Bad handler";
    case B_ALREADY_RUNNING:
        return "Already running";
    // The general launch failure; the more specific B_LAUNCH_FAILED codes further down have texts
    // that name the cause.
    case B_LAUNCH_FAILED:
        return "Launch failed";
    case B_AMBIGUOUS_APP_LAUNCH:
        return "Ambiguous app launch";
    case B_UNKNOWN_MIME_TYPE:
        return "Unknown MIME type";
    case B_BAD_SCRIPT_SYNTAX:
        return "Bad script syntax";
    case B_LAUNCH_FAILED_NO_RESOLVE_LINK:
        return "Could not resolve a link";
    case B_LAUNCH_FAILED_EXECUTABLE:
        return "File is mistakenly marked as executable";
    case B_LAUNCH_FAILED_APP_NOT_FOUND:
        return "Application could not be found";
    case B_LAUNCH_FAILED_APP_IN_TRASH:
        return "Application is in the trash";
    // Differs from the next case: here no preferred application is set at all, there one is set
    // but cannot be found.
    case B_LAUNCH_FAILED_NO_PREFERRED_APP:
        return "There is no preferred application for this type of file";
    case B_LAUNCH_FAILED_FILES_APP_NOT_FOUND:
        return "This file has a preferred app, but it could not be found";
    case B_BAD_MIME_SNIFFER_RULE:
        return "Bad sniffer rule";
    case B_NOT_A_MESSAGE:
        return "Data is not a message";
    case B_SHUTDOWN_CANCELLED:
        return "System shutdown cancelled";
    case B_SHUTTING_DOWN:
        return "System shutting down";

    case B_FILE_ERROR:
        return "Bad file descriptor";
    case B_FILE_NOT_FOUND:
        return "File not found";
    case B_FILE_EXISTS:
        return "File or directory already exists";
    // Kept apart from B_FILE_NOT_FOUND, with a different text, so a message shows which of the two
    // codes was returned.
    case B_ENTRY_NOT_FOUND:
        return "No such file or directory";
    // May concern the whole path as well: normalize_entry returns it for a path of 1024 bytes or
    // more and for a leaf of 256 or more.
    case B_NAME_TOO_LONG:
        return "File or directory name too long";
    case B_NOT_A_DIRECTORY:
        return "Not a directory";
    case B_DIRECTORY_NOT_EMPTY:
        return "Directory not empty";
    case B_DEVICE_FULL:
        return "No space left on device";
    case B_READ_ONLY_DEVICE:
        return "Read-only file system";
    case B_IS_A_DIRECTORY:
        return "Is a directory";
    case B_NO_MORE_FDS:
        return "Too many open files";
    case B_CROSS_DEVICE_LINK:
        return "Cross-device link";
    // traverse_links returns this when its steps run out, which is also how links that point at
    // each other end.
    case B_LINK_LIMIT:
        return "Too many symbolic links";
    case B_BUSTED_PIPE:
        return "Broken pipe";
    case B_UNSUPPORTED_FILE:
        return "Unsupported file type";

    case B_BAD_VIEW:
        return "Bad view";

    case B_MEDIA_BAD_FORMAT:
        return "Bad media format";
    case B_MEDIA_NO_HANDLER:
        return "No handler for this media";
    case B_MEDIA_BAD_NODE:
        return "Bad media node";
    case B_MEDIA_NODE_BUSY:
        return "Media node is busy";
    case B_MEDIA_CONNECTION_FAILED:
        return "Cannot connect to the stream's server";
    case B_MEDIA_CONNECTION_LOST:
        return "The stream's server went away";
    }
    // These strings belong to the C library, and a later strerror call may overwrite them; the
    // texts above are literals that last as long as the program.
    if (status > 0)
        return std::strerror(status);
    return "Unknown error";
}
