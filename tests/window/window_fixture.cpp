/*
 * A gtest fixture that starts the puzzle window in a temporary HOME folder, drives its surface
 * with real Qt mouse and key events, and checks the surface image against the puzzle picture on a
 * grid of 120-pixel tiles with 2-pixel gaps. Beside it stand process helpers: running a body in a
 * forked child that reports back through a pipe, an alarm that ends a hung test, capturing
 * standard error through a pipe, and giving up root's file capabilities. SetUp must run before
 * Start, and every surface helper needs the window that Start builds.
 */
#include "window_fixture.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "puzzle/saved_game.h"

void WindowTest::SetUp() {
    ASSERT_TRUE(home.isValid());
    previousHome_ = qgetenv("HOME");
    // HOME points at the test's own folder from here on, so home files that the helpers write or
    // read live in that folder.
    qputenv("HOME", QFile::encodeName(home.path()));
}

void WindowTest::TearDown() {
    // The window is destroyed while HOME still names the temporary folder, and only then is the
    // old value restored.
    window.reset();
    qputenv("HOME", previousHome_);
}

Quendal_Puzzle& WindowTest::Start() {
    window = std::make_unique<Quendal_Puzzle>();
    window->Form_Load();
    QApplication::setActiveWindow(window.get());
    // EXPECT rather than ASSERT, because gtest's ASSERT can only return from a function that
    // returns void.
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    return *window;
}

QString WindowTest::HomePath(const QString& name) const {
    return home.filePath(name);
}

void WindowTest::WriteHomeFile(const QString& name, const QByteArray& bytes) const {
    QFile file(HomePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray WindowTest::ReadHomeFile(const QString& name) const {
    QFile file(HomePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QPoint WindowTest::CellCentre(int column, int row) {
    // Tiles start at pixel 2 and step by 122 (120 of tile, 2 of gap); the centre is 60 further on,
    // so cell (3, 1) gives (306, 62).
    return {2 + 122 * (column - 1) + 60, 2 + 122 * (row - 1) + 60};
}

QRgb WindowTest::SurfacePixel(QPoint pixel) const {
    return window->Pic.Image().pixel(pixel);
}

bool WindowTest::CellShowsHome(int column, int row, int homeColumn, int homeRow) const {
    const QImage& surface = window->Pic.Image();
    const QImage& picture = window->PuzzlePicture();
    const QPoint tile(2 + 122 * (column - 1), 2 + 122 * (row - 1));
    // The picture has no gaps, so its squares step by 120: home (2, 3) starts at (120, 240).
    const QPoint source(120 * (homeColumn - 1), 120 * (homeRow - 1));
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 120; ++x) {
            if (surface.pixel(tile + QPoint(x, y)) != picture.pixel(source + QPoint(x, y))) {
                return false;
            }
        }
    }
    return true;
}

void WindowTest::Press(QPoint pixel, Qt::MouseButton button) {
    QTest::mousePress(&window->Pic, button, Qt::NoModifier, pixel);
}

void WindowTest::Release(QPoint pixel, Qt::MouseButton button) {
    QTest::mouseRelease(&window->Pic, button, Qt::NoModifier, pixel);
}

void WindowTest::Click(QPoint pixel, Qt::MouseButton button) {
    Press(pixel, button);
    Release(pixel, button);
}

void WindowTest::DoubleClick(QPoint pixel) {
    Press(pixel);
    Release(pixel);
    QTest::mouseDClick(&window->Pic, Qt::LeftButton, Qt::NoModifier, pixel);
    Release(pixel);
}

void WindowTest::MoveHeld(QPoint pixel, Qt::MouseButtons held) {
    // QTest::mouseMove cannot say which buttons are held, so the event is sent as the window
    // system would deliver it.
    const QPointF global = window->Pic.mapToGlobal(QPointF(pixel));
    // A move carries no button of its own, so the button is NoButton and `held` lists the buttons
    // that are down.
    QMouseEvent move(QEvent::MouseMove, QPointF(pixel), global, Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(&window->Pic, &move);
}

void WindowTest::Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* focus = QApplication::focusWidget();
    // When nothing holds the focus, the assertion returns at once and no key is sent.
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, modifiers);
}

std::string WindowTest::BoardText() const {
    // The first 100 characters are the board: 25 cells of 4 characters each.
    return puzzle::FormatSavedGame(window->Model().Board, -1).substr(0, 100);
}

QPoint WindowTest::ProbePixel(int column, int row) {
    // This equals the tile's origin plus 103, truncated: column 1 gives 1580 / 15 = 105 = 2 + 103,
    // and column 2 gives 227 = 124 + 103.
    return {(1830 * column - 250) / 15, (1830 * row - 250) / 15};
}

QRect WindowTest::TileRect(int column, int row) {
    return {2 + 122 * (column - 1), 2 + 122 * (row - 1), 120, 120};
}

bool WindowTest::CellShowsItsCode(int column, int row) const {
    const std::string& code = window->Model().Board.at(column, row);
    // A code reads " r c", so character 3 is the home column and character 1 the home row; any
    // code that is not 4 characters long counts as not shown.
    return code.size() == 4 && CellShowsHome(column, row, code[3] - '0', code[1] - '0');
}

void WindowTest::WritePicture(const QImage& picture) const {
    ASSERT_TRUE(picture.save(HomePath(QStringLiteral("Puzzle.bmp")), "BMP"));
}

std::string WindowTest::SolvedBoardText() {
    std::string text;
    for (char row = '1'; row <= '5'; ++row) {
        for (char column = '1'; column <= '5'; ++column) {
            // Each cell is a space, the row digit, a space and the column digit, taken row by row,
            // which is 100 characters in all.
            text += {' ', row, ' ', column};
        }
    }
    return text;
}

std::string WindowTest::SwapCodes(std::string board, int column1, int row1, int column2, int row2) {
    // Cell (column, row) starts at 4 * (5 * (row - 1) + column - 1): cell (2, 3) starts at 44.
    auto at = [&](int column, int row) { return board.begin() + 4 * (5 * (row - 1) + column - 1); };
    std::swap_ranges(at(column1, row1), at(column1, row1) + 4, at(column2, row2));
    return board;
}

QPoint WindowTest::HoleCell() const {
    return {static_cast<int>(window->Model().HoleCol), static_cast<int>(window->Model().HoleRow)};
}

std::string WindowTest::CellsNotShowingTheirCodes() const {
    std::string cells;
    for (int row = 1; row <= 5; ++row) {
        for (int column = 1; column <= 5; ++column) {
            if (!CellShowsItsCode(column, row)) {
                cells += '(' + std::to_string(column) + ',' + std::to_string(row) + ')';
            }
        }
    }
    return cells;
}

bool WindowTest::CellIsBlack(int column, int row) const {
    const QImage tile = window->Pic.Image().copy(TileRect(column, row));
    for (int y = 0; y < tile.height(); ++y) {
        for (int x = 0; x < tile.width(); ++x) {
            if (tile.pixel(x, y) != qRgb(0, 0, 0)) {
                return false;
            }
        }
    }
    return true;
}

int WindowTest::LitPixelsBetweenTiles() const {
    const QImage& surface = window->Pic.Image();
    int lit = 0;
    for (int y = 0; y < surface.height(); ++y) {
        for (int x = 0; x < surface.width(); ++x) {
            // x < 2 is the left edge, and (x - 2) % 122 >= 120 marks the two gap columns after
            // each tile: x = 122 and 123 are gap, x = 124 starts the next tile.
            const bool inGap = x < 2 || y < 2 || (x - 2) % 122 >= 120 || (y - 2) % 122 >= 120;
            // The bool adds as 0 or 1.
            lit += inGap && surface.pixel(x, y) != qRgb(0, 0, 0);
        }
    }
    return lit;
}

void WindowTest::ClickButton(QAbstractButton& button) {
    QTest::mouseClick(&button, Qt::LeftButton);
}

int WindowTest::QuitThroughMenu() {
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // If nothing has ended the loop after 10 seconds, the watchdog ends it with kDidNotEnd.
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(kDidNotEnd); });
    watchdog.start(10000);
    // The keys go in once exec is running, so the program ends the very loop whose return value is
    // given.
    QTimer::singleShot(0, window.get(), [this] {
        Key(Qt::Key_Return);  // the target stays on the hole: nothing slides
        QTest::mouseClick(&window->Command3, Qt::LeftButton);
    });
    return QCoreApplication::exec();
}

namespace {

bool WriteAll(int descriptor, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t n = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes, or an error other than EINTR, gives up.
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The child's texts travel through a pipe, each as its length in 8 bytes and then its bytes.
std::string Pack(const std::vector<std::string>& texts) {
    std::string packed;
    for (const std::string& text : texts) {
        const std::uint64_t size = text.size();
        // The length goes in host byte order, which works because only this machine's parent and
        // child read it.
        packed.append(reinterpret_cast<const char*>(&size), sizeof size);
        packed += text;
    }
    return packed;
}

std::optional<std::vector<std::string>> Unpack(const std::string& packed) {
    std::vector<std::string> texts;
    std::size_t at = 0;
    // An empty string gives an empty list; a length or text cut short gives nothing.
    while (at < packed.size()) {
        std::uint64_t size = 0;
        if (packed.size() - at < sizeof size) {
            return std::nullopt;
        }
        std::memcpy(&size, packed.data() + at, sizeof size);
        at += sizeof size;
        if (packed.size() - at < size) {
            return std::nullopt;
        }
        texts.emplace_back(packed.substr(at, size));
        at += size;
    }
    return texts;
}

}  // namespace

std::vector<std::string> WindowTest::InChildProcess(
    const std::function<std::vector<std::string>()>& body) {
    int channel[2];
    // O_CLOEXEC keeps the pipe out of any program that either process executes.
    if (::pipe2(channel, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe: " << std::strerror(errno);
        return {};
    }
    // Buffered output is flushed before the fork so that the child does not write it a second
    // time.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        int status = 0;
        try {
            // Exit status 0 is success, 2 a failed write and 3 an exception from the body; the
            // parent counts any other status than 0 as failure.
            status = WriteAll(channel[1], Pack(body())) ? 0 : 2;
        } catch (...) {
            status = 3;
        }
        // _exit runs no exit handlers and flushes no streams, so standard error is flushed here by
        // hand.
        std::fflush(stderr);
        ::_exit(status);
    }
    ::close(channel[1]);
    if (child < 0) {
        ::close(channel[0]);
        ADD_FAILURE() << "no child process: " << std::strerror(errno);
        return {};
    }
    // Reading ends at end of file, which comes only once the child ends, because the parent has
    // closed its own write end.
    std::string packed;
    bool timedOut = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd readable{channel[0], POLLIN, 0};
        // The wait left is worked out again on each turn; once it is spent it is clamped to 0,
        // poll returns 0, and that counts as the timeout.
        const int ready = ::poll(&readable, 1, static_cast<int>(std::max<long>(left.count(), 0)));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // A poll error other than EINTR is handled as a timeout too, which kills the child.
        if (ready <= 0) {
            timedOut = true;
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A read of 0 is end of file: the child has closed its end.
        if (n <= 0) {
            break;
        }
        packed.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(channel[0]);
    if (timedOut) {
        ::kill(child, SIGKILL);
    }
    int status = 0;
    // The child is reaped in every case, after the kill when it timed out.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        ADD_FAILURE() << "the child process did not finish within a minute";
        return {};
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the child process ended abnormally, wait status " << status;
        return {};
    }
    auto texts = Unpack(packed);
    if (!texts) {
        ADD_FAILURE() << "the child process sent a garbled report";
        return {};
    }
    return *texts;
}

long PeakMemoryKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            // stol skips the spaces after "VmHWM:" and stops at " kB".
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

namespace {

void StepTookTooLong(int) {
    // The handler calls only write and _exit, which are safe inside a signal handler; sizeof - 1
    // leaves out the terminating zero.
    static const char message[] = "\nA step did not finish in time: it hangs.\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
    ::_exit(124);
}

}  // namespace

Deadline::Deadline(unsigned seconds) {
    // A process has one alarm, so a Deadline made inside another replaces the outer one, and its
    // destructor then cancels the alarm for both.
    std::signal(SIGALRM, StepTookTooLong);
    ::alarm(seconds);
}

Deadline::~Deadline() {
    ::alarm(0);
    std::signal(SIGALRM, SIG_DFL);
}

StandardErrorCapture::StandardErrorCapture() {
    // A pipe rather than a file: a case that limits the size of files must still be heard. It
    // holds a megabyte, far more than a case writes.
    if (::pipe2(pipe_, O_CLOEXEC) != 0) {
        // On failure both ends stay -1, standard error is left as it was, and Finish gives an
        // empty text.
        pipe_[0] = pipe_[1] = -1;
        return;
    }
    ::fcntl(pipe_[1], F_SETPIPE_SZ, 1 << 20);
    // Text buffered before the capture is flushed now, so it still goes to the old standard error.
    std::fflush(stderr);
    savedDescriptor_ = ::dup(STDERR_FILENO);
    ::dup2(pipe_[1], STDERR_FILENO);
}

StandardErrorCapture::~StandardErrorCapture() {
    Finish();
}

std::string StandardErrorCapture::Finish() {
    std::string text;
    // Standard error is restored before the pipe's write end is closed; otherwise descriptor 2
    // would keep the pipe open and the read below would never see end of file. A second call finds
    // everything at -1 and gives an empty text.
    if (savedDescriptor_ >= 0) {
        std::fflush(stderr);
        ::dup2(savedDescriptor_, STDERR_FILENO);
        ::close(savedDescriptor_);
        savedDescriptor_ = -1;
    }
    if (pipe_[1] >= 0) {
        ::close(pipe_[1]);
        pipe_[1] = -1;
    }
    if (pipe_[0] >= 0) {
        char buffer[4096];
        ssize_t n;
        // The loop reads on through EINTR and stops at end of file or at any other error.
        while ((n = ::read(pipe_[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
            if (n > 0) {
                text.append(buffer, static_cast<std::size_t>(n));
            }
        }
        ::close(pipe_[0]);
        pipe_[0] = -1;
    }
    return text;
}

std::vector<std::string> LinesContaining(const std::string& text, const std::string& part) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        if (line.find(part) != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::string TestNameOf(const std::string& description) {
    std::string name;
    for (const char c : description) {
        // The cast to unsigned char is needed because isalnum is undefined for negative values;
        // "Row 2, left" gives "Row2left".
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += c;
        }
    }
    return name;
}

bool DropFilePermissionOverride() {
    // A process that is not root already meets permissions, so there is nothing to drop.
    if (::geteuid() != 0) {
        return true;  // a user meets permissions anyway
    }
    // The capability sets live in the thread; a child process has only the one thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) {
        return false;
    }
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        // Capability n is bit n % 32 of word n / 32.
        const auto bit = 1u << (capability % 32);
        data[capability / 32].effective &= ~bit;
        // Clearing the permitted bit as well means the capability cannot be raised again later.
        data[capability / 32].permitted &= ~bit;
        data[capability / 32].inheritable &= ~bit;
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}
