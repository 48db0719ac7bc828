// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/stream.h"

namespace velkorn {

namespace {

// Forwards its calls to a shared base stream until Close drops this view's reference. From then on
// it acts as an exhausted stream: Read and Write give 0, Seek and Pos give -1 and Eof is true.
class TViewStream final : public TStream {
 public:
  explicit TViewStream(TStreamPtr base) : base_(std::move(base)) {}

  std::int64_t Read(void* destination, std::int64_t count) override {
    return base_ ? base_->Read(destination, count) : 0;
  }
  std::int64_t Write(const void* source, std::int64_t count) override {
    return base_ ? base_->Write(source, count) : 0;
  }
  std::int64_t Seek(std::int64_t position) override { return base_ ? base_->Seek(position) : -1; }
  std::int64_t Pos() override { return base_ ? base_->Pos() : -1; }
  std::int64_t Size() override { return base_ ? base_->Size() : 0; }
  bool Eof() override { return !base_ || base_->Eof(); }
  bool Flush() override { return base_ && base_->Flush(); }
  void Close() override { base_.reset(); }

 private:
  TStreamPtr base_;
};

}  // namespace

// The mode is ignored: the view allows whatever the base stream allows.
TStreamPtr OpenStream(const TStreamPtr& stream, TOpenMode) {
  if (!stream) return nullptr;
  return std::make_shared<TViewStream>(stream);
}

}  // namespace velkorn
