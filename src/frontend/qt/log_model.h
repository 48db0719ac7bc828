// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rows of the message log, held compactly (one text buffer, an offset and
// an icon byte per row) so a run of a million rows stays small and the view
// asks only for the rows it shows.

#include <QAbstractListModel>
#include <QIcon>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velkorn::gui {

// A row's bytes as text: UTF-8 where they are valid UTF-8, else one
// character per byte (names and texts from DOS files are often Latin-1 or a
// code page, and should not turn into replacement marks).
QString DecodeRowText(std::string_view text);

// The start of a row as the list draws it: at most ShownCharacters
// characters, line feeds shown as spaces. Only the start of a long row is
// decoded.
QString ShownRowText(std::string_view text);

class TLogModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  // The row text exactly as it was reported (the display role shows line
  // feeds as spaces, so a row stays one line).
  static constexpr int RawTextRole = Qt::UserRole;
  // The severity icon index of the row, -1 for none.
  static constexpr int IconIndexRole = Qt::UserRole + 1;

  explicit TLogModel(QObject* parent = nullptr);

  // Rows are drawn with at most this many characters: laying out a line of
  // megabytes froze the window and drew it over itself. The tooltip, copy
  // and save keep the whole row.
  static constexpr int ShownCharacters = 4096;

  // Stores a row; views see it after the next Publish, so rows added in a
  // burst reach the view as one insertion.
  void Append(std::string_view text, int icon);
  // Removes every row, published or not.
  void Clear();
  void Publish();
  // Rows stored, published or not.
  int StoredRows() const { return static_cast<int>(rowIcons.size()); }

  // Icons by severity; a row whose index has no icon shows none.
  void SetIcons(std::vector<QIcon> icon_list);

  std::string_view Text(int row) const;
  int Icon(int row) const { return rowIcons[static_cast<std::size_t>(row)]; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  std::string textBytes;
  std::vector<std::size_t> rowStarts;
  std::vector<std::int8_t> rowIcons;
  std::vector<QIcon> icons;
  int publishedRows = 0;
};

}  // namespace velkorn::gui
