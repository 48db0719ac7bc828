#include "catalogue/ini_parser.h"

// TODO: the INI reader. Until then the catalogue is empty.

namespace velkorn {

int TIniParser::Init() { SectionMap = std::make_shared<std::map<std::string, TKeyMap>>(); Modified = false; return 0; }
int TIniParser::SetIniValue(const std::string&, const std::string&, const std::string&) { return 0; }
std::string TIniParser::GetIniValue(const std::string&, const std::string&, const std::string& d) const { return d; }
int TIniParser::LoadIniFile(const std::string&, bool) { return Init(); }
int TIniParser::SaveIniFile(const std::string&) { return 0; }
int TIniParser::Merge(const TIniParser*) { return 0; }
std::vector<std::string> TIniParser::GetSections() const { return {}; }
bool TIniParser::SectionExists(const std::string&) const { return false; }
bool TIniParser::KeyExists(const std::string&, const std::string&) const { return false; }
std::string TIniParser::GetString(const std::string&, const std::string&, const std::string& d) { return d; }
int TIniParser::SetString(const std::string&, const std::string&, const std::string&) { return 0; }
std::int32_t TIniParser::GetInt(const std::string&, const std::string&, std::int32_t d) { return d; }
int TIniParser::SetInt(const std::string&, const std::string&, std::int32_t) { return 0; }
std::int64_t TIniParser::GetLong(const std::string&, const std::string&, std::int64_t d) { return d; }
int TIniParser::SetLong(const std::string&, const std::string&, std::int64_t) { return 0; }
float TIniParser::GetFloat(const std::string&, const std::string&, float d) { return d; }
int TIniParser::SetFloat(const std::string&, const std::string&, float) { return 0; }
double TIniParser::GetDouble(const std::string&, const std::string&, double d) { return d; }
int TIniParser::SetDouble(const std::string&, const std::string&, double) { return 0; }

}  // namespace velkorn
