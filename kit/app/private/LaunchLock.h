#pragma once
// The lock that keeps a single-launch application to one running instance
// per user and display.
//
// It is a file locked with flock in the directory only the user can reach
// (RuntimeDirectory.h), so no other user can hold the lock or steer where
// its file is made.

#include <string>

#include "SupportDefs.h"

namespace kit_private
{

class LaunchLock
{
public:
    LaunchLock() = default;
    // Releases the lock and removes its file.
    ~LaunchLock();

    LaunchLock(const LaunchLock&) = delete;
    LaunchLock& operator=(const LaunchLock&) = delete;

    // B_OK once held; B_ALREADY_RUNNING when another instance holds it; any
    // other error with `error` set to one line for the user. `displayName`
    // tells displays apart (empty: one lock for every display).
    status_t Acquire(const std::string& signature, const std::string& displayName,
                     std::string* error);
    const std::string& Path() const { return fPath; }
    // The directory the lock is in, where the instance's other files go.
    const std::string& Directory() const { return fDirectory; }

private:
    int fFd = -1;
    std::string fPath;
    std::string fDirectory;
};

} // namespace kit_private
