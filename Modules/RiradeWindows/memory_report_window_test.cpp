// Rirade's windows as a host program meets them: the built library, opened by its path, asked
// for its memory report through the system object it exports; it loads its window companion from
// its own folder.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "Modules/Rirade/shared_interface.h"

namespace {

// Answers each modal window from within its own modal loop, as it comes up, and notes which came
// up. A window nobody expects fails the test and is closed, so the call under test returns.
class ModalAnswers : public QObject {
 public:
  std::function<void(QDialog*)> report;
  std::function<void(QFileDialog*)> file_dialog;
  std::function<void(QMessageBox*)> message_box;
  QStringList seen;  // titles, or the class of a window without one

  ModalAnswers() { qApp->installEventFilter(this); }
  ~ModalAnswers() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* window = qobject_cast<QDialog*>(object);
    if (event->type() == QEvent::Show && window != nullptr && window->isModal()) {
      seen << (window->windowTitle().isEmpty()
                   ? QString::fromLatin1(window->metaObject()->className())
                   : window->windowTitle());
      QTimer::singleShot(0, window, [this, window] { Answer(window); });
    }
    return false;
  }

 private:
  void Answer(QDialog* window) {
    if (auto* files = qobject_cast<QFileDialog*>(window); files != nullptr && file_dialog) {
      file_dialog(files);
    } else if (auto* box = qobject_cast<QMessageBox*>(window); box != nullptr && message_box) {
      message_box(box);
    } else if (window->windowTitle() == QStringLiteral("Memory Report") && report) {
      report(window);
    } else {
      ADD_FAILURE() << "unexpected window " << seen.last().toStdString();
      window->reject();
    }
  }
};

QPushButton* Button(QWidget* window, const QString& text) {
  for (QPushButton* button : window->findChildren<QPushButton*>()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

// Clicks the button when the window has it; fails and ends the window otherwise.
void Click(QDialog* window, const QString& text) {
  if (QPushButton* button = Button(window, text)) {
    button->click();
  } else {
    ADD_FAILURE() << "no button " << text.toStdString();
    window->reject();
  }
}

// Types the whole path into the dialog's name field, as an operator may, and presses Save.
void ChooseFile(QFileDialog* files, const QString& path) {
  if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    name->setText(path);
  } else {
    ADD_FAILURE() << "no file name field";
  }
  static_cast<QDialog*>(files)->accept();
}

QByteArray Utf16LittleEndian(const QString& text) {
  QByteArray bytes;
  for (const QChar c : text) {
    bytes.append(static_cast<char>(c.unicode() & 0xFF));
    bytes.append(static_cast<char>(c.unicode() >> 8));
  }
  return bytes;
}

class RiradeWindowsTest : public ::testing::Test {
 protected:
  // One system object per process, as in a host: it reads its data folder at its first call.
  static void SetUpTestSuite() {
    data_ = new QTemporaryDir();
    qputenv("VORTAN_DATA", data_->path().toUtf8());
    qputenv("RIRADE_REGISTRY_DIR", (data_->path() + QStringLiteral("/registry")).toUtf8());
    library_ = ::dlopen(RIRADE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << ::dlerror();
    using GetInterface = CSharedInterface* (*)();
    const auto get = reinterpret_cast<GetInterface>(::dlsym(library_, "ApiSharedGetInterface"));
    ASSERT_NE(get, nullptr);
    system_ = get();
  }
  static void TearDownTestSuite() {
    if (library_ != nullptr) ::dlclose(library_);
    delete data_;
  }
  void SetUp() override { ASSERT_NE(system_, nullptr); }
  void TearDown() override { system_->SetProductOption(1, 0); }

  // The activity log's lines that end in "[text]".
  static int LogLinesOf(const QString& text) {
    int count = 0;
    const QDir logs(data_->path() + QStringLiteral("/Log Files"));
    for (const QString& name : logs.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
      QFile file(logs.filePath(name));
      if (!file.open(QIODevice::ReadOnly)) continue;
      const QByteArray bytes = file.readAll();
      const QString log(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
      count += static_cast<int>(log.count(QStringLiteral("[") + text + QStringLiteral("]\r\n")));
    }
    return count;
  }

  static inline QTemporaryDir* data_ = nullptr;
  static inline void* library_ = nullptr;
  static inline CSharedInterface* system_ = nullptr;
};

TEST_F(RiradeWindowsTest, TheReportOpensModalShowsItsTextSavesItAndCloses) {
  const QTemporaryDir dir;
  ModalAnswers answers;
  QString shown;
  answers.report = [&](QDialog* report) {
    for (const QString& text : {QStringLiteral("Save"), QStringLiteral("Close")}) {
      const QPushButton* button = Button(report, text);
      EXPECT_TRUE(button != nullptr && button->isVisible() &&
                  button->fontMetrics().horizontalAdvance(text) < button->width())
          << text.toStdString();
    }
    if (const auto* field = report->findChild<QPlainTextEdit*>()) {
      EXPECT_TRUE(field->isReadOnly());
      shown = field->toPlainText();
    }
    Click(report, QStringLiteral("Save"));
    Click(report, QStringLiteral("Close"));
  };
  answers.file_dialog = [&](QFileDialog* files) {
    EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptSave);
    // No extension given: the dialog's default one is added.
    ChooseFile(files, dir.path() + QStringLiteral("/report"));
  };

  system_->ShowMemoryReport();

  EXPECT_EQ(answers.seen,
            (QStringList{QStringLiteral("Memory Report"), QStringLiteral("Save Memory Report")}));
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Application quota: ")))
      << shown.left(80).toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("\nAccounted total memory: ")));
  // The file holds the report's text as the window showed it, with its CR LF line ends, in
  // UTF-16LE without a byte-order mark.
  QFile saved(dir.path() + QStringLiteral("/report.txt"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  QString expected = shown;
  expected.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  EXPECT_EQ(saved.readAll(), Utf16LittleEndian(expected));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("report.txt")})
      << "no temporary file is left";
}

// A path whose folder does not exist cannot be made. The operator gets the message in a box over
// the report, which stays open; with product option 1 at 7 the message goes to the activity log
// instead and no box comes up.
TEST_F(RiradeWindowsTest, AFileThatCannotBeMadeIsReported) {
  for (const int product : {0, 7}) {
    SCOPED_TRACE(product);
    system_->SetProductOption(1, product);
    const QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/missing/report.txt");
    const QString message = QStringLiteral("Unable to create file - ") + path;
    ModalAnswers answers;
    QString box_text;
    const QWidget* box_owner = nullptr;
    const QDialog* report_window = nullptr;
    bool open_after_save = false;
    answers.report = [&](QDialog* report) {
      report_window = report;
      Click(report, QStringLiteral("Save"));
      open_after_save = report->isVisible();
      Click(report, QStringLiteral("Close"));
    };
    answers.file_dialog = [&](QFileDialog* files) { ChooseFile(files, path); };
    answers.message_box = [&](QMessageBox* box) {
      box_text = box->text();
      box_owner = box->parentWidget();
      EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
      box->accept();
    };

    system_->ShowMemoryReport();

    EXPECT_TRUE(open_after_save);
    EXPECT_FALSE(QFile::exists(path));
    if (product == 7) {
      EXPECT_EQ(answers.seen, (QStringList{QStringLiteral("Memory Report"),
                                           QStringLiteral("Save Memory Report")}));
      EXPECT_EQ(LogLinesOf(message), 1);
    } else {
      EXPECT_EQ(answers.seen,
                (QStringList{QStringLiteral("Memory Report"), QStringLiteral("Save Memory Report"),
                             QStringLiteral("QMessageBox")}));
      EXPECT_EQ(box_text, message);
      EXPECT_EQ(box_owner, report_window);
      EXPECT_EQ(LogLinesOf(message), 0);
    }
  }
}

}  // namespace
