/*
 * Loads shared objects with dlopen and hands out integer ids in place of their handles. One
 * process-wide table maps ids to handles under a single mutex, so loading, symbol lookup and
 * unloading exclude one another. A caller loads a path, asks for symbols by the returned id and
 * finally unloads it. A failed load also leaves a text for the calling thread.
 */
#include "image.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "ErrnoStatus.h"

namespace
{

struct ImageTable {
    std::mutex lock;
    std::map<image_id, void*> handles;
    image_id nextId = 1;
};

// Kept per thread, so a failed load elsewhere does not overwrite it. The next load_add_on clears
// it, which ends the life of a pointer load_add_on_error returned.
thread_local std::string tLoadError;

ImageTable& images()
{
    // Allocated once and not deleted, so code that unloads an image during process exit still
    // finds a live table.
    static ImageTable* table = new ImageTable;
    return *table;
}

bool starts_like_elf(const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    unsigned char magic[4] = {};
    size_t got = std::fread(magic, 1, sizeof(magic), file);
    std::fclose(file);
    return got == sizeof(magic) && std::memcmp(magic, ELFMAG, SELFMAG) == 0;
}

// dlopen gives only text, so the reason is read from its wording. The file itself is tested first:
// one that cannot be opened is sorted out there, which leaves "cannot open shared object" to mean
// a dependency.
status_t status_for_load_failure(const char* path, const char* error)
{
    if (!starts_like_elf(path))
        return B_NOT_AN_EXECUTABLE;
    if (error != nullptr && std::strstr(error, "undefined symbol") != nullptr)
        return B_MISSING_SYMBOL;
    if (error != nullptr && std::strstr(error, "cannot open shared object") != nullptr)
        return B_MISSING_LIBRARY;
    return B_NOT_AN_EXECUTABLE;
}

bool type_matches(const ElfW(Sym) * symbol, int32 symbolType)
{
    // Without a symbol entry there is nothing to check against, so the address is accepted.
    if (symbol == nullptr || symbolType == B_SYMBOL_TYPE_ANY)
        return true;
    int type = ELF64_ST_TYPE(symbol->st_info);
    if (symbolType == B_SYMBOL_TYPE_TEXT)
        return type == STT_FUNC || type == STT_GNU_IFUNC;
    if (symbolType == B_SYMBOL_TYPE_DATA)
        return type == STT_OBJECT || type == STT_COMMON || type == STT_TLS;
    return false;
}

} // namespace

const char* load_add_on_error()
{
    return tLoadError.c_str();
}

image_id load_add_on(const char* path)
{
    tLoadError.clear();
    if (path == nullptr || *path == 0) {
        tLoadError = "no path";
        return B_BAD_VALUE;
    }
    struct stat info;
    if (stat(path, &info) != 0) {
        const int error = errno;
        tLoadError = std::string(path) + ": " + std::strerror(error);
        return kit_private::status_for_errno(error);
    }
    if (!S_ISREG(info.st_mode)) {
        tLoadError = std::string(path) + ": not a regular file";
        return B_NOT_AN_EXECUTABLE;
    }
    // Without a slash dlopen would search the system's library path instead.
    std::string file = std::strchr(path, '/') != nullptr ? path : std::string("./") + path;

    ImageTable& table = images();
    std::lock_guard<std::mutex> guard(table.lock);
    if (table.nextId == INT32_MAX) {
        tLoadError = "no image ids left";
        return B_NO_MEMORY;
    }
    // RTLD_NOW makes unresolved functions fail here and not at their first call; RTLD_LOCAL keeps
    // this image's symbols from serving images loaded later.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        tLoadError = error != nullptr ? error : file + ": not loadable";
        return status_for_load_failure(file.c_str(), tLoadError.c_str());
    }
    image_id id = table.nextId++;
    table.handles[id] = handle;
    return id;
}

status_t unload_add_on(image_id image)
{
    ImageTable& table = images();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.handles.find(image);
    if (it == table.handles.end())
        return B_BAD_IMAGE_ID;
    void* handle = it->second;
    // The id is gone even when dlclose fails. Ids are not reused, so a stale one gives
    // B_BAD_IMAGE_ID.
    table.handles.erase(it);
    return dlclose(handle) == 0 ? B_OK : B_ERROR;
}

status_t get_image_symbol(image_id image, const char* name, int32 symbolType, void** location)
{
    if (name == nullptr || location == nullptr)
        return B_BAD_VALUE;
    ImageTable& table = images();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.handles.find(image);
    if (it == table.handles.end())
        return B_BAD_IMAGE_ID;
    dlerror();
    void* address = dlsym(it->second, name);
    if (address == nullptr)
        return B_MISSING_SYMBOL;

    // dlsym also searches the library's dependencies; only the image's own
    // symbols count.
    link_map* own = nullptr;
    // Asking an add-on that merely links libc for "printf" finds libc's link map here, which
    // differs from own, so the name counts as missing.
    link_map* owner = nullptr;
    Dl_info where;
    if (dlinfo(it->second, RTLD_DI_LINKMAP, &own) == 0 &&
        dladdr1(address, &where, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) != 0 &&
        owner != nullptr && own != nullptr && owner != own)
        return B_MISSING_SYMBOL;
    ElfW(Sym)* symbol = nullptr;
    if (dladdr1(address, &where, reinterpret_cast<void**>(&symbol), RTLD_DL_SYMENT) != 0 &&
        !type_matches(symbol, symbolType))
        return B_MISSING_SYMBOL;
    *location = address;
    return B_OK;
}
