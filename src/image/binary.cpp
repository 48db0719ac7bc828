#include "image/binary.h"

// TODO: the data file image (loading, tracking byte patches, writing).

namespace velkorn {

std::shared_ptr<TBinary> TBinary::LoadFile(const std::string&) { return nullptr; }
std::shared_ptr<TBinary> TBinary::LoadFile(const TStreamPtr&) { return nullptr; }
bool TBinary::Init(std::int32_t) { return false; }
bool TBinary::LoadFromFile(const std::string&) { return false; }
bool TBinary::LoadFromFile(const TStreamPtr&) { return false; }
void TBinary::AddMessage(const std::string&, std::int32_t) {}
bool TBinary::HasMessage() const { return false; }
std::string TBinary::GetMessage() { return ""; }
void TBinary::HandleRelocate(std::int32_t) {}
void TBinary::PatchByte(std::int32_t, std::uint8_t) {}
void TBinary::PatchWord(std::int32_t, std::uint16_t, bool) {}
void TBinary::PatchLong(std::int32_t, std::uint32_t, bool) {}
bool TBinary::Write(const TStreamPtr&) { return false; }
bool TBinary::Write(const std::string&) { return false; }

}  // namespace velkorn
