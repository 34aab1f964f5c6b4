/*
 * Shows a modal memo form and hands the edited text back through the caller's string, which is
 * written only when the form is accepted. Text is converted on the way in and out, because the
 * memo works in Unicode with bare LF while the caller uses the Windows code page with CR LF. The
 * close query decides whether an accepted text ends the form, both in the dialog and in the
 * scripted loop.
 */
#include "platform/NoteForm.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/DesktopTexts.h"
#include "platform/Encoding.h"
#include "platform/Script.h"

namespace zevo::platform {

namespace {

QString ToQt(const std::string& windowsText) {
    std::string t;
    for (char c : windowsText)
        if (c != '\r') t += c;
    return QString::fromStdString(WindowsToUtf8(t));
}

// Undoes ToQt: "a\r\nb" enters the memo as "a\nb" and leaves as "a\r\nb" again. Each LF gains a
// CR, so the input must hold no CR of its own.
std::string FromQt(const QString& text) {
    std::string out;
    for (char c : Utf8ToWindows(text.toStdString())) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The form of the desktop: client 442 x 178, the memo at (8, 8) 425 x 113 in Courier New,
// OK at (112, 136) and Cancel at (248, 136), each 81 x 25.
class NoteDialog final : public QDialog {
public:
    NoteDialog(const NoteFormSetup& setup, const std::string& text, const std::function<bool(std::string&)>& query)
        : QDialog(QApplication::activeWindow()), query_(query) {
        setWindowTitle(ToQt(setup.caption));
        setFixedSize(442, 178);
        memo_ = new QPlainTextEdit(this);
        memo_->setGeometry(8, 8, 425, 113);
        QFont font("Courier New");
        font.setPixelSize(13);
        memo_->setFont(font);
        memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
        memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo_->setPlainText(ToQt(text));
        auto* ok = new QPushButton(ToQt(setup.okText), this);
        ok->setGeometry(112, 136, 81, 25);
        ok->setDefault(false);
        const std::string& cancelText = setup.cancelText.empty() ? GetDesktopTexts().cancel : setup.cancelText;
        auto* cancel = new QPushButton(ToQt(cancelText), this);
        cancel->setGeometry(248, 136, 81, 25);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        memo_->setFocus();
    }
    std::string text;

protected:
    // QDialog's accept and reject both end here. Returning without calling the base keeps the form
    // open, with the memo as the user left it, since the query worked on a copy.
    void done(int result) override {
        if (result == QDialog::Accepted) {
            std::string t = FromQt(memo_->toPlainText());
            if (!query_(t)) return;
            memo_->setPlainText(ToQt(t));
            text = t;
        }
        QDialog::done(result);
    }

private:
    QPlainTextEdit* memo_ = nullptr;
    // A reference, so the function passed in must outlive the dialog; RunNoteForm keeps both
    // within one call.
    const std::function<bool(std::string&)>& query_;
};

}  // namespace

bool RunNoteForm(const NoteFormSetup& setup, std::string& text, const std::function<bool(std::string&)>& closeQuery) {
    if (script::IsScripted()) {
        script::RecordForm(script::ShownForm{setup.caption, text});
        for (;;) {
            script::FormAnswer answer = script::PopFormAnswer("note form \"" + WindowsToUtf8(setup.caption) + "\"");
            if (!answer.ok) return false;
            // A refused answer is dropped and the next one is taken; text stays unchanged until
            // one is accepted.
            if (closeQuery(answer.text)) {
                text = answer.text;
                return true;
            }
        }
    }
    if (!QApplication::instance()) return false;
    NoteDialog dialog(setup, text, closeQuery);
    if (dialog.exec() != QDialog::Accepted) return false;
    text = dialog.text;
    return true;
}

}  // namespace zevo::platform
