#include "frontend/console/console_toolkit.h"

#include <utility>

#include "platform/filesystem.h"

namespace velkorn::cli {

TConsoleToolkit::TConsoleToolkit(TConsoleOptions console_options, std::FILE* out_stream, std::FILE* err_stream)
    : options(std::move(console_options)), out(out_stream), err(err_stream) {}

TGadget TConsoleToolkit::CreateWindow(const std::string&, int, int, int, int) { return nextGadget++; }
int TConsoleToolkit::ClientWidth(TGadget) { return 800; }
int TConsoleToolkit::ClientHeight(TGadget) { return 480; }
TGadget TConsoleToolkit::CreateListBox(TGadget, int, int, int, int) { return nextGadget++; }
TGadget TConsoleToolkit::CreateButton(TGadget, const std::string&, int, int, int, int) { return nextGadget++; }
void TConsoleToolkit::SetAnchors(TGadget, unsigned) {}
void TConsoleToolkit::SetIconStrip(TGadget, const std::string&) {}
void TConsoleToolkit::SetStatusText(TGadget, const std::string&) {}
void TConsoleToolkit::SetFocus(TGadget) {}

// After the script the console has nothing to wait for.
TEvent TConsoleToolkit::WaitEvent() { return {TEventKind::Terminate, 0}; }

void TConsoleToolkit::AddRow(TGadget, const std::string& text, int icon) {
  if (icon == 1) ++errorRows;
  const std::string row = options.json ? FormatJsonRow(text, icon) : text;
  std::fwrite(row.data(), 1, row.size(), out);
  std::fputc('\n', out);
  std::fflush(out);
}

void TConsoleToolkit::Notify(const std::string& text) {
  std::fprintf(err, "notice: %s\n", text.c_str());
}

bool TConsoleToolkit::Confirm(const std::string&) { return options.overlapCheck; }

std::string TConsoleToolkit::RequestFile(const TFileRequest& request) {
  switch (request.kind) {
    case TRequestKind::SaveFile:
      return AnswerSave(request);
    case TRequestKind::SaveDump:
      return "";
    case TRequestKind::OpenScript:
    case TRequestKind::OpenTarget:
    case TRequestKind::OpenSource:
      break;
  }
  if (options.opens.empty()) return "";
  std::string path = std::move(options.opens.front());
  options.opens.pop_front();
  return path;
}

std::string TConsoleToolkit::AnswerSave(const TFileRequest& request) {
  if (options.output.empty()) return "";
  std::string path = options.output;
  if (IsDirectory(path)) {
    if (path.back() != '/') path += '/';
    path += StripDirectory(request.initialPath);
  }
  if (!options.overwrite && (IsFile(path) || IsDirectory(path))) {
    std::fprintf(err, "velkorn-cli: not replacing existing file \"%s\" (use --overwrite)\n", path.c_str());
    return "";
  }
  return path;
}

std::string FormatJsonRow(const std::string& text, int severity) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string row = "{\"severity\": " + std::to_string(severity) + ", \"text\": \"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case '"': row += "\\\""; break;
      case '\\': row += "\\\\"; break;
      case '\n': row += "\\n"; break;
      case '\r': row += "\\r"; break;
      case '\t': row += "\\t"; break;
      case '\b': row += "\\b"; break;
      case '\f': row += "\\f"; break;
      default:
        if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte < 0xA0)) {
          row += "\\u00";
          row += Hex[byte >> 4];
          row += Hex[byte & 15];
        } else if (byte >= 0xA0) {
          row += static_cast<char>(0xC0 | (byte >> 6));
          row += static_cast<char>(0x80 | (byte & 0x3F));
        } else {
          row += c;
        }
    }
  }
  row += "\"}";
  return row;
}

}  // namespace velkorn::cli
