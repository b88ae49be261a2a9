#pragma once
// The things a test cannot let happen for real: a message box waiting for a human, the process
// ending, wall-clock time passing and a browser opening. Every form reaches them through Seams.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <cstddef>
#include <functional>
#include <memory>

class QWidget;
class QObject;

namespace tav {

enum class Buttons { Ok, OkCancel, YesNo };
enum class Icon { None, Information, Warning, Critical, Question };
enum class Answer { Ok, Cancel, Yes, No };

// A repeating timer. The program's is a QTimer; a test's fires when the test steps it.
class Ticker {
public:
    virtual ~Ticker() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool is_active() const = 0;
    virtual int interval_ms() const = 0;
};

class Seams {
public:
    virtual ~Seams() = default;
    virtual Answer message_box(QWidget* parent, const QString& title, const QString& text,
                               Buttons buttons, Icon icon);
    // Ends the process at once: no unload handlers run and files stay as they are. A test's
    // version returns, so callers must return right after calling it.
    virtual void end_process(int code);
    virtual QDate today();
    // The wall clock, for names of copies made now.
    virtual QDateTime now();
    // Called after each step of a multi-step write (the first use) has reached the disk; the
    // program does nothing here, a test fails or copies the folder at that moment.
    virtual void checkpoint(const char* step) { (void)step; }
    // Hands a page to the user's browser through the desktop's URL handler. False when nothing
    // could take it; callers stay silent either way.
    virtual bool open_url(const QUrl& url);
    // The key derivation of the encryption component (Argon2id); 0 on success. A test makes it
    // fail as on a machine without the memory it needs.
    virtual int derive_key(unsigned char* out, unsigned long long out_len, const char* password,
                           unsigned long long password_len, const unsigned char* salt,
                           unsigned long long opslimit, size_t memlimit);
    // flock(2) on the data folder's lock file; a test makes it fail as on a file system that
    // has no such locks.
    virtual int lock_file(int fd, int operation);
    virtual std::unique_ptr<Ticker> make_ticker(QObject* owner, int interval_ms,
                                                std::function<void()> on_tick);
    // Asks where to save a file, starting at default_path; empty when the user cancelled.
    virtual QString save_file_name(QWidget* parent, const QString& caption,
                                   const QString& default_path, const QString& filter);
};

// Where a save dialog starts: the user's documents folder, else the home folder.
QString default_save_folder();

} // namespace tav
