/*
 * Implements file_replacement for Windows. A file named "." plus the target's name, random hex and
 * ".new" is created beside the target with CREATE_NEW. It is written, flushed, closed and then
 * moved over the target. system_file closes and deletes whatever remains, which is how fail,
 * cancel and the destructor discard the new file.
 */
#include "platform/file_replace.h"
#include <windows.h>

namespace platform
{
struct file_replacement::system_file
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::wstring path;
    ~system_file()
    {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        if (!path.empty()) DeleteFileW(path.c_str());
    }
};

file_replacement::file_replacement(const juce::File& t, bool tell) : target(t), tell_user(tell)
{
    const auto base = target.getParentDirectory().getChildFile("." + target.getFileName()).getFullPathName();
    auto f = std::make_unique<system_file>();
    // Only ERROR_FILE_EXISTS retries with another name, up to 16 times. Share mode 0 keeps other
    // processes from opening the file in the meantime.
    for (int attempt = 0; attempt < 16 && f->handle == INVALID_HANDLE_VALUE; ++attempt)
    {
        // Kept as a String: a pointer into a temporary would dangle.
        const auto name =
            base + "." + juce::String::toHexString(juce::Random::getSystemRandom().nextInt()) + ".new";
        const wchar_t* path = name.toWideCharPointer();
        f->handle = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f->handle != INVALID_HANDLE_VALUE)
            f->path = path;
        else if (GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (f->handle == INVALID_HANDLE_VALUE)
    {
        fail();
        return;
    }
    file = std::move(f);
}

void file_replacement::release()
{
    file.reset();
}

file_replacement::~file_replacement()
{
    if (!done && !failed && file != nullptr) fail(); // never committed: nothing was saved
}

bool file_replacement::write(const void* data, size_t size)
{
    if (failed || done || file == nullptr) return false;
    auto* p = static_cast<const char*>(data);
    while (size > 0)
    {
        // WriteFile takes a DWORD count, so large buffers are written in pieces of 1 GiB; 3.5 GiB
        // takes four calls.
        const DWORD chunk = (DWORD)std::min<size_t>(size, 1u << 30);
        DWORD written = 0;
        if (!WriteFile(file->handle, p, chunk, &written, nullptr) || written == 0) return fail();
        p += written;
        size -= written;
    }
    return true;
}

bool file_replacement::commit()
{
    if (failed || done || file == nullptr) return false;
    if (!FlushFileBuffers(file->handle)) return fail();
    const HANDLE h = file->handle;
    // The handle is cleared before CloseHandle, so that system_file's destructor does not close it
    // again after a failed close.
    file->handle = INVALID_HANDLE_VALUE;
    if (!CloseHandle(h)) return fail();
    // MOVEFILE_WRITE_THROUGH makes the call return only after the move has been flushed to disk,
    // which stands in for the folder sync done on Linux.
    if (!MoveFileExW(file->path.c_str(), target.getFullPathName().toWideCharPointer(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail();
    file->path.clear();
    done = true;
    release();
    return true;
}
} // namespace platform
