// SPDX-License-Identifier: GPL-3.0-or-later
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/private/buffered_file_stream.h"
#include "platform/private/native_file.h"

namespace velkorn {

namespace {

// Writes new content to a temporary file and puts it in the target's place only on commit. Create
// turns down an empty path, a directory or anything else that is not a regular file, then wraps
// the temporary file in a stream. Writes and seeks pass through to that stream, and one that falls
// short sets failed_, which Commit checks through Good. Commit and Close both drop file_, so
// whichever runs first settles the outcome.
std::string SystemReason(int error) { return error != 0 ? std::strerror(error) : std::string(); }

class TAtomicFileStreamImpl final : public TAtomicFileStream {
 public:
  TAtomicFileStreamImpl(std::string target, std::string temporary, std::shared_ptr<TFileStream> file)
      : target_(std::move(target)), temporary_(std::move(temporary)), file_(std::move(file)) {}
  // Destroying the stream without a commit discards the temporary file; after Commit file_ is null
  // and this does nothing.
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
    // A missed seek would put later bytes in the wrong place, so it bars the commit for good:
    // nothing resets failed_.
    if (reached != position) failed_ = true;
    return reached;
  }
  std::int64_t Pos() override { return file_ ? file_->Pos() : -1; }
  std::int64_t Size() override { return file_ ? file_->Size() : 0; }
  bool Eof() override { return !file_ || file_->Eof(); }
  bool Flush() override { return file_ && file_->Flush(); }
  bool Good() const override { return file_ && !failed_ && !file_->Failed(); }
  std::string FailureReason() const override {
    // An error of the writes takes precedence over one of the sync or rename; once file_ is gone,
    // fileError_ holds its copy.
    const int file_error = file_ ? file_->Error() : fileError_;
    return SystemReason(file_error != 0 ? file_error : error_);
  }

  bool Commit() override {
    // A repeated call gives the first result again; after Close it gives false.
    if (!file_) return committed_;
    bool ok = Good() && file_->Flush();
    if (ok) {
      error_ = file_->Sync();
      ok = error_ == 0;
    }
    file_->Close();
    // Closing can bring out a late write error, so the stream is asked once more, before file_ is
    // dropped.
    ok = ok && !file_->Failed();
    fileError_ = file_->Error();
    file_.reset();
    if (ok) {
      error_ = MoveTemporaryOver(temporary_, target_);
      ok = error_ == 0;
    }
    if (!ok) RemoveFile(temporary_);
    committed_ = ok;
    return ok;
  }

  void Close() override {
    if (!file_) return;
    file_->Close();
    fileError_ = file_->Error();
    file_.reset();
    RemoveFile(temporary_);
  }

 private:
  std::string target_;
  std::string temporary_;
  std::shared_ptr<TFileStream> file_;
  bool failed_ = false;
  bool committed_ = false;
  int error_ = 0;      // of the sync, mode change or rename
  int fileError_ = 0;  // of the writes, once the file is closed
};

}  // namespace

std::shared_ptr<TAtomicFileStream> TAtomicFileStream::Create(const std::string& path, std::string* reason) {
  auto fail = [reason](std::string why) -> std::shared_ptr<TAtomicFileStream> {
    if (reason) *reason = std::move(why);
    return nullptr;
  };
  if (path.empty()) return fail(SystemReason(ENOENT));
  switch (KindOfTarget(path)) {
    case TTargetKind::Directory: return fail(SystemReason(EISDIR));
    case TTargetKind::Other: return fail("not a regular file");
    case TTargetKind::FileOrNothing: break;
  }
  std::string temporary;
  int error = 0;
  std::FILE* file = CreateTemporaryBeside(path, temporary, error);
  if (!file) return fail(SystemReason(error));
  return std::make_shared<TAtomicFileStreamImpl>(path, temporary,
                                                 std::make_shared<TFileStream>(file, TOpenMode::Write, 0));
}

}  // namespace velkorn
