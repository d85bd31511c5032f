/*
 * Implements file_replacement for POSIX. The constructor creates a uniquely named dot-file beside
 * the target and write fills it. commit then syncs the file, renames it over the target and syncs
 * the folder. system_file's destructor closes and unlinks whatever is left, so release, fail and
 * the destructor all clean up through it.
 */
#include "platform/file_replace.h"
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
struct file_replacement::system_file
{
    int fd = -1;
    std::string path;
    ~system_file()
    {
        if (fd >= 0) ::close(fd);
        if (!path.empty()) ::unlink(path.c_str());
    }
};

file_replacement::file_replacement(const juce::File& t, bool tell)
    : target(t.isSymbolicLink() ? t.getLinkedTarget() : t), tell_user(tell)
{
    const auto folder = target.getParentDirectory().getFullPathName().toStdString();
    const auto name = target.getFileName().toStdString();
    struct stat old;
    const bool existed = ::stat(target.getFullPathName().toRawUTF8(), &old) == 0;
    auto f = std::make_unique<system_file>();
    // Up to 16 random names are tried. Only a name clash (EEXIST) retries; any other error stops
    // at once. O_EXCL keeps an existing file from being reused.
    for (int attempt = 0; attempt < 16 && f->fd < 0; ++attempt)
    {
        const auto path = folder + "/." + name + "." +
                          juce::String::toHexString(juce::Random::getSystemRandom().nextInt()).toStdString() +
                          ".new";
        f->fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (f->fd >= 0)
            f->path = path;
        else if (errno != EEXIST)
            break;
    }
    if (f->fd < 0)
    {
        fail();
        return;
    }
    // The replacement keeps the old file's permissions.
    if (existed) ::fchmod(f->fd, old.st_mode & 07777);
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
        const auto n = ::write(file->fd, p, size);
        // EINTR retries the write. A zero-byte write counts as a failure, so the loop cannot spin.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail();
        p += n;
        size -= (size_t)n;
    }
    return true;
}

bool file_replacement::commit()
{
    if (failed || done || file == nullptr) return false;
    if (::fsync(file->fd) != 0) return fail();
    const int fd = file->fd;
    // The descriptor is cleared before close, so that system_file does not close it again after a
    // failed close.
    file->fd = -1;
    if (::close(fd) != 0) return fail();
    if (::rename(file->path.c_str(), target.getFullPathName().toRawUTF8()) != 0) return fail();
    file->path.clear();
    done = true;
    release();
    // The new name reaches the disk too.
    const int folder =
        ::open(target.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
    {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}
} // namespace platform
