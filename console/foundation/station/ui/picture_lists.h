#pragma once

// The main window's picture lists, by the names the console gives them ("imglstBut" for the
// toolbar's buttons, "imglstRTR" for the router icons, ...) and the 1-based picture numbers the
// windows use. The main window draws the pictures it needs itself; the windows' areas add their
// own art with Register, and a window shows a picture by its list and number.

#include <QHash>
#include <QPixmap>
#include <QString>

namespace station {

namespace picture_list {
inline const QString kButtons = QStringLiteral("imglstBut");
inline const QString kToolbar = QStringLiteral("imglstTB");
inline const QString kRouter = QStringLiteral("imglstRTR");
}  // namespace picture_list

// Picture numbers of imglstBut the main window uses.
inline constexpr int kPictureSearchPressed = 5;
inline constexpr int kPictureSearch = 6;
inline constexpr int kPictureRollLit = 9;
inline constexpr int kPictureRoll = 10;
inline constexpr int kPictureRollArmed = 17;
inline constexpr int kPictureRollDisarmed = 18;

class PictureLists {
 public:
  PictureLists();

  void Register(const QString& list, int number, const QPixmap& picture);
  // Keyed pictures (the router icons are keyed by file name).
  void RegisterKeyed(const QString& list, const QString& key, const QPixmap& picture);
  bool Has(const QString& list, int number) const;
  // The picture, or a null pixmap when the list has no such picture.
  QPixmap Picture(const QString& list, int number) const;
  QPixmap Keyed(const QString& list, const QString& key) const;
  QStringList Keys(const QString& list) const;

  // Every picture file of `folder` into `list`, keyed by its file name. Returns the count.
  int LoadFolder(const QString& list, const QString& folder);

  // A plain labelled button picture, for lists that have no art of their own yet.
  static QPixmap LabelledPicture(const QString& text, const QColor& face, int size = 32);

 private:
  QHash<QString, QHash<int, QPixmap>> numbered_;
  QHash<QString, QHash<QString, QPixmap>> keyed_;
};

}  // namespace station
