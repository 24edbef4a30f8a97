#pragma once
// A small file mapped into memory that a process keeps up to date as it
// goes, at the cost of a memory write, so that what it last wrote survives
// the process if it dies. While its writer lives the file is locked; the
// lock goes with the process, however it ends, so another process that can
// take it knows the writer has gone.

#include <string>

#include "SupportDefs.h"

class BMappedRecord
{
public:
    // Creates (or empties) the file at path, size bytes of zeros readable by
    // its owner only, maps it and locks it.
    BMappedRecord(const char* path, size_t size);
    // Unmaps the file and removes it: a writer that ends normally leaves
    // nothing behind.
    ~BMappedRecord();

    BMappedRecord(const BMappedRecord&) = delete;
    BMappedRecord& operator=(const BMappedRecord&) = delete;

    status_t InitCheck() const;
    void* Data() const { return fData; }
    size_t Size() const { return fSize; }

    // The bytes of a record at path whose writer has gone: B_OK, B_BUSY while
    // its writer lives, or the error of opening or reading it.
    static status_t ReadLeftBehind(const char* path, std::string* bytes);

private:
    std::string fPath;
    int fFile;
    void* fData;
    size_t fSize;
    status_t fStatus;
};
