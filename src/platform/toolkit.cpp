#include "platform/toolkit.h"

namespace velkorn {

namespace {
std::string& TitleStorage() {
  static std::string title;
  return title;
}
TNoticeHandler noticeHandler = nullptr;
void* noticeContext = nullptr;
}  // namespace

void SetApplicationTitle(const std::string& title) { TitleStorage() = title; }
const std::string& ApplicationTitle() { return TitleStorage(); }

void SetNoticeHandler(TNoticeHandler handler, void* context) {
  noticeHandler = handler;
  noticeContext = context;
}

void ShowNotice(const std::string& text) {
  if (noticeHandler) noticeHandler(noticeContext, text);
}

}  // namespace velkorn
