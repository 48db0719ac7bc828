// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/qt/log_model.h"

#include <QStringDecoder>

namespace velkorn::gui {

// Keeps all log rows in one byte buffer and hands them to Qt views on demand. Append adds bytes, a
// start offset and an icon byte together, so the two per-row vectors stay equally long, but views
// learn of nothing until Publish raises the published count. From then on data() slices a row out
// of the buffer through Text and decodes it, shortened for display or whole for the tooltip and
// raw text.
QString DecodeRowText(std::string_view text) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString decoded = decoder(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  if (decoder.hasError()) return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  return decoded;
}

QString ShownRowText(std::string_view text) {
  // Four bytes at most per character; the cut goes back to the start of a
  // UTF-8 sequence, so a valid row stays valid.
  constexpr std::size_t MostBytes = 4 * TLogModel::ShownCharacters;
  if (text.size() > MostBytes) {
    // With the limit at 16384, a three-byte character starting at byte 16383 has a continuation
    // byte at the cut, so the cut moves back to 16383 and drops the character whole.
    std::size_t cut = MostBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text = text.substr(0, cut);
  }
  QString shown = DecodeRowText(text);
  if (shown.size() > TLogModel::ShownCharacters) {
    qsizetype keep = TLogModel::ShownCharacters;
    // QString counts UTF-16 units; cutting between the halves of a pair would leave a lone
    // surrogate, so 4095 units are kept instead.
    if (shown.at(keep - 1).isHighSurrogate()) --keep;
    shown.truncate(keep);
  }
  shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return shown;
}

TLogModel::TLogModel(QObject* parent) : QAbstractListModel(parent) {}

void TLogModel::Append(std::string_view text, int icon) {
  rowStarts.push_back(textBytes.size());
  textBytes.append(text);
  // Indices outside the strip's range show no icon; keep them out of int8.
  rowIcons.push_back(static_cast<std::int8_t>(icon >= 0 && icon < 127 ? icon : -1));
}

void TLogModel::Clear() {
  beginResetModel();
  textBytes.clear();
  rowStarts.clear();
  rowIcons.clear();
  publishedRows = 0;
  endResetModel();
}

void TLogModel::Publish() {
  const int stored = StoredRows();
  if (stored == publishedRows) return;
  // Qt takes the last row inclusively: with 10 rows published and 15 stored, rows 10 to 14 are
  // announced. The count has to change between the begin and end calls.
  beginInsertRows(QModelIndex(), publishedRows, stored - 1);
  publishedRows = stored;
  endInsertRows();
}

void TLogModel::SetIcons(std::vector<QIcon> icon_list) {
  icons = std::move(icon_list);
  // Only published rows are announced, as views know no others; with none there is no valid last
  // index.
  if (publishedRows > 0) emit dataChanged(index(0), index(publishedRows - 1), {Qt::DecorationRole});
}

std::string_view TLogModel::Text(int row) const {
  const auto index_of_row = static_cast<std::size_t>(row);
  const std::size_t start = rowStarts[index_of_row];
  // A row ends where the next one starts, and the last ends with the buffer: after "ab" and "cde"
  // the starts are 0 and 2, and row 1 spans 2 to 5.
  const std::size_t end =
      index_of_row + 1 < rowStarts.size() ? rowStarts[index_of_row + 1] : textBytes.size();
  return std::string_view(textBytes).substr(start, end - start);
}

int TLogModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : publishedRows; }

QVariant TLogModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= publishedRows) return {};
  const std::string_view text = Text(index.row());
  switch (role) {
    case Qt::DisplayRole: return ShownRowText(text);
    case RawTextRole:
    case Qt::ToolTipRole:  // the whole row, also where the view elides it
      return DecodeRowText(text);
    case IconIndexRole: return Icon(index.row());
    case Qt::DecorationRole: {
      const int icon = Icon(index.row());
      if (icon >= 0 && static_cast<std::size_t>(icon) < icons.size())
        return icons[static_cast<std::size_t>(icon)];
      return {};
    }
    default: return {};
  }
}

}  // namespace velkorn::gui
