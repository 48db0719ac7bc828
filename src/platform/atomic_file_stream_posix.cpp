// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/private/file_stream_posix.h"

namespace velkorn {

namespace {

// Collects output in a private temporary file beside the target and renames it over the target on
// Commit. Create makes the file with mkstemp and hands its descriptor to a buffered stream, which
// the class then drives. A short write or missed seek is remembered in failed_, so a later Commit
// removes the temporary file instead of renaming it. Close, also run by the destructor, abandons
// the work unless Commit has already released file_.
class TAtomicFileStreamImpl final : public TAtomicFileStream {
 public:
  TAtomicFileStreamImpl(std::string target, std::string temporary, std::shared_ptr<TFileStream> file)
      : target_(std::move(target)), temporary_(std::move(temporary)), file_(std::move(file)) {}
  ~TAtomicFileStreamImpl() override { Close(); }

  std::int64_t Read(void*, std::int64_t) override { return 0; }
  std::int64_t Write(const void* source, std::int64_t count) override {
    if (!file_) return 0;
    const std::int64_t put = file_->Write(source, count);
    if (put != count) failed_ = true;
    return put;
  }
  std::int64_t Seek(std::int64_t position) override {
    if (!file_) return -1;
    const std::int64_t reached = file_->Seek(position);
    if (reached != position) failed_ = true;
    return reached;
  }
  std::int64_t Pos() override { return file_ ? file_->Pos() : -1; }
  std::int64_t Size() override { return file_ ? file_->Size() : 0; }
  bool Eof() override { return !file_ || file_->Eof(); }
  bool Flush() override { return file_ && file_->Flush(); }
  bool Good() const override { return file_ && !failed_ && !file_->Failed(); }

  bool Commit() override {
    if (!file_) return committed_;
    // The flush must come before fsync, which sees only what has left the stdio buffer; the chain
    // stops at the first failure.
    bool ok = Good() && file_->Flush() && ::fsync(file_->Descriptor()) == 0;
    file_->Close();
    ok = ok && !file_->Failed();
    file_.reset();
    if (ok) {
      // The temporary file was created private; give the result the mode the
      // replaced file had, or the usual mode of a new file.
      struct stat info = {};
      mode_t mode = 0;
      if (::stat(target_.c_str(), &info) == 0) {
        // Keeps the permission, set-ID and sticky bits and drops the file type: 0100644 becomes
        // 0644.
        mode = info.st_mode & 07777;
      } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // With a mask of 022 this gives 0666 & ~022 = 0644.
        mode = 0666 & ~mask;
      }
      // The mode is set before the rename, so the target name never shows the private mode.
      ok = ::chmod(temporary_.c_str(), mode) == 0 && std::rename(temporary_.c_str(), target_.c_str()) == 0;
    }
    if (!ok) std::remove(temporary_.c_str());
    committed_ = ok;
    return ok;
  }

  void Close() override {
    if (!file_) return;
    file_->Close();
    file_.reset();
    std::remove(temporary_.c_str());
  }

 private:
  std::string target_;
  std::string temporary_;
  std::shared_ptr<TFileStream> file_;
  bool failed_ = false;
  bool committed_ = false;
};

}  // namespace

std::shared_ptr<TAtomicFileStream> TAtomicFileStream::Create(const std::string& path) {
  if (path.empty()) return nullptr;
  struct stat info = {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return nullptr;
  // The same folder means the same file system, which rename needs to replace the target in one
  // step.
  std::string temporary = path + ".velkorn-XXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  // mkstemp writes the chosen letters over the X's, hence the writable, null-terminated copy of
  // the name.
  const int descriptor = ::mkstemp(name.data());
  if (descriptor < 0) return nullptr;
  temporary.assign(name.data());
  std::FILE* file = ::fdopen(descriptor, "wb");
  if (!file) {
    ::close(descriptor);
    std::remove(temporary.c_str());
    return nullptr;
  }
  return std::make_shared<TAtomicFileStreamImpl>(path, temporary,
                                                 std::make_shared<TFileStream>(file, TOpenMode::Write, 0));
}

}  // namespace velkorn
