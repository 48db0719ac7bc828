#include "image/executable.h"

// TODO: MZ loading, relocation bookkeeping, writing, paragraph insertion.

namespace velkorn {

std::shared_ptr<TExeHeader> TExeHeader::ReadFromFile(const TStreamPtr&) { return nullptr; }
std::shared_ptr<TExeHeader> TExeHeader::ReadFromFile(const std::string&) { return nullptr; }
bool TExeHeader::WriteToStream(const TStreamPtr&) const { return false; }
std::int32_t TExeHeader::GetFullImageSize() const { return 0; }
std::int32_t TExeHeader::GetImageStart() const { return 0; }

std::shared_ptr<TExecutable> TExecutable::LoadFile(const std::string&) { return nullptr; }
std::shared_ptr<TExecutable> TExecutable::LoadFile(const TStreamPtr&) { return nullptr; }
bool TExecutable::Init(std::int32_t) { return false; }
bool TExecutable::LoadFromFile(const std::string&) { return false; }
bool TExecutable::LoadFromFile(const TStreamPtr&) { return false; }
void TExecutable::HandleRelocate(std::int32_t) {}
void TExecutable::PatchByte(std::int32_t, std::uint8_t) {}
bool TExecutable::Write(const TStreamPtr&) { return false; }
bool TExecutable::InsertParagraphs(std::uint16_t) { return true; }

}  // namespace velkorn
