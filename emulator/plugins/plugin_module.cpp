/*
 * Opens plugin modules through the platform's dynamic loader, or wraps a record already linked
 * into the process, and accepts one only when its exported record passes CheckDescriptor. Small
 * helpers hide the difference between LoadLibraryW/GetProcAddress and dlopen/dlsym. open() loads
 * the file, looks up symbols and then checks the record, closing the handle on each failure so a
 * rejected module does not stay loaded. The returned PluginModule owns the handle and closes it
 * when destroyed; a linked module has no handle. create() and destroy() call through the record's
 * factory and destroyer.
 */
#include "emulator/plugins/plugin_module.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#endif

namespace emu {

namespace {

#if defined(_WIN32)
// LoadLibraryW searches its own folders for a relative name and wants backslashes.
void* OpenLibrary(const std::filesystem::path& file) {
    std::error_code ignored;
    // The error_code overload does not throw; on failure it yields an empty path, and the given
    // path is used as it stands.
    std::filesystem::path full = std::filesystem::absolute(file, ignored);
    if (full.empty()) full = file;
    // make_preferred turns forward slashes into backslashes in place.
    return LoadLibraryW(full.make_preferred().c_str());
}
void* FindSymbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void CloseLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
std::string LastError() { return "Windows error " + std::to_string(GetLastError()); }
// The export table carries no sizes; the record is taken as the 64 bytes it claims.
std::size_t SymbolSize(void*, const void*) { return sizeof(Garage::Plugin::PluginDescriptor); }
#else
// RTLD_NOW resolves every reference at open, so a module with an unresolvable symbol fails here
// rather than at a later call; RTLD_LOCAL keeps its symbols from serving modules opened later.
void* OpenLibrary(const std::filesystem::path& file) { return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL); }
void* FindSymbol(void* handle, const char* name) { return dlsym(handle, name); }
void CloseLibrary(void* handle) { dlclose(handle); }
std::string LastError() {
    // dlerror returns null when no error has been recorded since the last call.
    const char* message = dlerror();
    return message != nullptr ? message : "unknown error";
}
// The size the module's symbol table gives the record.
std::size_t SymbolSize(void*, const void* address) {
    Dl_info info;
    void* entry = nullptr;
    // With RTLD_DL_SYMENT, dladdr1 hands back the ELF symbol table entry that covers the address;
    // a failed lookup gives size 0, which CheckDescriptor rejects as the wrong size.
    if (dladdr1(address, &info, &entry, RTLD_DL_SYMENT) == 0 || entry == nullptr) return 0;
    return static_cast<const ElfW(Sym)*>(entry)->st_size;
}
#endif

}  // namespace

// Returns the first problem found. Size is checked before any field is read, so the fields of a
// record of the wrong size are never looked at.
std::string CheckDescriptor(const Garage::Plugin::PluginDescriptor& d, std::size_t recordSize) {
    if (recordSize != sizeof(Garage::Plugin::PluginDescriptor))
        return "its exports record is " + std::to_string(recordSize) + " bytes, not 64";
    if (d.apiVersion != Garage::Plugin::ApiVersion)
        return "it was built for host interface " + std::to_string(d.apiVersion) + ", this host speaks " +
               std::to_string(Garage::Plugin::ApiVersion);
    if (d.className == nullptr || *d.className == '\0') return "its exports record names no plugin class";
    if (d.factory == nullptr || d.destroyer == nullptr) return "its exports record lacks the factory or the destroyer";
    return {};
}

std::unique_ptr<PluginModule> PluginModule::open(const std::filesystem::path& file, std::string& error) {
    void* handle = OpenLibrary(file);
    if (handle == nullptr) {
        error = "cannot load plugin " + file.string() + ": " + LastError();
        return nullptr;
    }
    const void* record = FindSymbol(handle, "exports");
    // All three symbols must resolve, but only the exports record is read; the other two are
    // merely required to exist.
    if (record == nullptr || FindSymbol(handle, "getPlugin") == nullptr || FindSymbol(handle, "deleteMe") == nullptr) {
        CloseLibrary(handle);
        error = "cannot load plugin " + file.string() + ": it does not export getPlugin, deleteMe and exports";
        return nullptr;
    }
    const auto* descriptor = static_cast<const Garage::Plugin::PluginDescriptor*>(record);
    if (std::string problem = CheckDescriptor(*descriptor, SymbolSize(handle, record)); !problem.empty()) {
        CloseLibrary(handle);
        error = "cannot load plugin " + file.string() + ": " + problem;
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it; plain new inside the static
    // member can.
    std::unique_ptr<PluginModule> module(new PluginModule());
    module->handle_ = handle;
    module->descriptor_ = descriptor;
    module->file_ = file;
    return module;
}

std::unique_ptr<PluginModule> PluginModule::linked(const Garage::Plugin::PluginDescriptor& descriptor,
                                                   std::string& error) {
    // The size passed is the record type's own, so only the record's contents can fail the check.
    error = CheckDescriptor(descriptor, sizeof descriptor);
    if (!error.empty()) return nullptr;
    std::unique_ptr<PluginModule> module(new PluginModule());
    module->descriptor_ = &descriptor;
    return module;
}

PluginModule::~PluginModule() {
    if (handle_ != nullptr) CloseLibrary(handle_);
}

std::shared_ptr<Garage::Plugin::GaragePlugin> PluginModule::create() const {
    // The factory returns the address of a shared_ptr held on the plugin's side; dereferencing and
    // returning it gives the host its own reference, and a null address yields null.
    void* reference = descriptor_->factory();
    if (reference == nullptr) return nullptr;
    return *static_cast<std::shared_ptr<Garage::Plugin::GaragePlugin>*>(reference);
}

}  // namespace emu
