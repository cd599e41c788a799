// Time from process start to the first window mapped and painted, for the
// real vorn executable opening the demo shop database, beside a minimal Qt
// program showing a table view (bench_startup_minimal_table_window). Both run
// on a private Xvfb display this program starts, one fresh process a run, the
// two interleaved. The window is found as X maps it; it counts as painted when
// its pixels differ from the black root behind it, and as settled at its last
// change before half a second without one (Vorn's table list included).
// Target: Vorn within 2x of the minimal program.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sqlite3.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

// An odd count, so that the median is one of the measured values: the eighth of 15 once sorted.
constexpr int runsPerProgram = 15;
// 0.5 s without a pixel change ends a run; 30 s is the ceiling for a run that goes on changing or
// shows nothing.
constexpr qint64 quietNanoseconds = 500'000'000;
constexpr qint64 giveUpNanoseconds = 30'000'000'000;

// The path must name a new file, since the CREATE TABLE statements would collide with existing
// tables. Parent rows go in before the rows that reference them, and the handle is closed before
// the measured program opens the file.
void makeDemoDatabase(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT NOT NULL, email TEXT);"
                 "CREATE TABLE products (id INTEGER PRIMARY KEY, name TEXT NOT NULL, price REAL NOT NULL);"
                 "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer_id INTEGER NOT NULL REFERENCES customers(id));"
                 "CREATE TABLE order_items (order_id INTEGER NOT NULL REFERENCES orders(id),"
                 " product_id INTEGER NOT NULL REFERENCES products(id), quantity INTEGER NOT NULL,"
                 " PRIMARY KEY (order_id, product_id));"
                 "INSERT INTO customers VALUES (1, 'Ada Lovelace', 'ada@example.com');"
                 "INSERT INTO products VALUES (1, 'Keyboard', 49.9);"
                 "INSERT INTO orders VALUES (1, 1);"
                 "INSERT INTO order_items VALUES (1, 1, 2);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// A private X server with a black root, and this program's connection to it,
// told of every window mapped on the root.
class VirtualDisplay {
public:
    // Tries display numbers 90 to 199 until a server accepts a connection. A null m_connection
    // afterwards means failure, which isReady() reports; the other methods that talk to the server
    // need a ready display.
    VirtualDisplay()
    {
        for (int number = 90; number < 200 && !m_connection; ++number) {
            // A socket or a lock file marks a number as taken by another X server, so the search
            // moves on to the next one.
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            m_name = QStringLiteral(":%1").arg(number);
            m_server.setProgram(QStringLiteral("Xvfb"));
            // The -br option gives the black root that measure() relies on: it takes a window
            // whose bytes are all zero as not yet painted.
            m_server.setArguments({m_name, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1600x1000x24"),
                                   QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-br")});
            m_server.setStandardOutputFile(QProcess::nullDevice());
            m_server.setStandardErrorFile(QProcess::nullDevice());
            m_server.start();
            // A server that cannot be launched at all would fail on the other numbers too, so the
            // search ends here with no connection.
            if (!m_server.waitForStarted())
                return;
            // The process runs before its socket accepts clients, so the connection is retried
            // every 50 ms, for about 5 s in sleeps per display number.
            for (int attempt = 0; attempt < 100 && !m_connection; ++attempt) {
                QThread::msleep(50);
                xcb_connection_t* connection = xcb_connect(m_name.toLatin1().constData(), nullptr);
                // xcb_connect returns an object even when it fails; the error has to be asked for,
                // and the failed object still has to be released with xcb_disconnect.
                if (!xcb_connection_has_error(connection))
                    m_connection = connection;
                else
                    xcb_disconnect(connection);
                if (m_server.state() != QProcess::Running)
                    break;
            }
            if (!m_connection) {
                m_server.kill();
                m_server.waitForFinished();
            }
        }
        if (!m_connection)
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // This mask on the root reports the mapping of its direct children. No window manager runs
        // here to reparent windows, so a program's top-level window is such a child.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        // xcb buffers requests. Without the flush the event selection could still be unsent when
        // the first program maps its window, and that event would be lost.
        xcb_flush(m_connection);
    }

    ~VirtualDisplay()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
        m_server.terminate();
        m_server.waitForFinished();
    }

    bool isReady() const { return m_connection != nullptr; }
    const QString& name() const { return m_name; }

    // Drops what an earlier run left in the queue, so that its window is not taken for the next
    // program's. Events from xcb are allocated with malloc and belong to the caller, hence free.
    void forgetPendingEvents()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
            std::free(event);
    }

    // A top-level window that has been mapped since last asked, if any.
    std::optional<xcb_window_t> mappedWindow()
    {
        // The first match is kept, yet the loop empties the queue, so that each event is freed and
        // later maps do not linger for the next call.
        std::optional<xcb_window_t> found;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            // The top bit of response_type flags events sent by another client; masking it off
            // leaves the event type.
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                // Override-redirect windows are popups such as menus and tooltips, which do not
                // count as the program's window.
                if (!map->override_redirect && map->event == m_root && !found)
                    found = map->window;
            }
            std::free(event);
        }
        return found;
    }

    // The window's pixels, empty once it is gone.
    std::vector<uint8_t> pixels(xcb_window_t window)
    {
        // Both requests are round trips, and the window can vanish before either; a null reply
        // then becomes an empty vector. The size is read afresh each time, so a resize also shows
        // up as a change.
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        if (!geometry)
            return {};
        const auto cookie =
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width, geometry->height, ~0u);
        std::free(geometry);
        xcb_get_image_reply_t* image = xcb_get_image_reply(m_connection, cookie, nullptr);
        if (!image)
            return {};
        const uint8_t* data = xcb_get_image_data(image);
        std::vector<uint8_t> bytes(data, data + xcb_get_image_data_length(image));
        std::free(image);
        return bytes;
    }

private:
    QProcess m_server;
    QString m_name;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
};

// Both times count from just before the process is started. They are equal when the window does
// not change after its first paint.
struct Startup {
    double painted = 0;  // seconds to the first painted pixels
    double settled = 0;  // seconds to the last change before a quiet spell
};

std::optional<Startup> measure(VirtualDisplay& display, const QString& program, const QStringList& arguments,
                               const QProcessEnvironment& environment)
{
    display.forgetPendingEvents();
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    child.start(program, arguments);
    std::optional<xcb_window_t> window;
    std::optional<Startup> startup;
    std::vector<uint8_t> last;
    qint64 lastChange = 0;
    while (clock.nsecsElapsed() < giveUpNanoseconds && child.state() != QProcess::NotRunning) {
        // The wait for the window polls finely, at 1 ms; afterwards each look copies the whole
        // window from the server, so the looks are spaced by 5 ms.
        QThread::usleep(window ? 5000 : 1000);
        if (!window) {
            window = display.mappedWindow();
            continue;
        }
        std::vector<uint8_t> now = display.pixels(*window);
        // Read after the copy, so the time includes fetching the pixels that prove the change.
        const qint64 elapsed = clock.nsecsElapsed();
        if (now.empty())
            break;
        if (!startup) {
            // Skipping a black window leaves `last` empty, so the first painted image differs from
            // it below and starts the quiet period.
            if (std::all_of(now.begin(), now.end(), [](uint8_t byte) { return byte == 0; }))
                continue;
            startup = Startup{double(elapsed) / 1e9, double(elapsed) / 1e9};
        } else if (now != last) {
            startup->settled = double(elapsed) / 1e9;
        }
        if (now != last)
            lastChange = elapsed;
        else if (elapsed - lastChange > quietNanoseconds)
            break;
        last = std::move(now);
    }
    child.kill();
    child.waitForFinished();
    return startup;
}

// Takes a copy, so sorting leaves the caller's samples in run order. The list must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Samples {
    std::vector<double> painted;
    std::vector<double> settled;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    VirtualDisplay display;
    if (!display.isReady()) {
        std::cerr << "Xvfb could not be started (apt-get install xvfb)\n";
        return 1;
    }
    QTemporaryDir home;
    const QString demo = home.filePath(QStringLiteral("vorn-demo.db"));
    makeDemoDatabase(demo);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An inherited platform such as offscreen would keep the programs from mapping a window on the
    // X display.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    // Vorn's preferences and data go to a folder of the run's own.
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QString folder = home.filePath(QString::fromLatin1(variable));
        QDir().mkpath(folder);
        environment.insert(QString::fromLatin1(variable), folder);
    }

    Samples vorn, minimal;
    for (int run = 0; run < runsPerProgram; ++run) {
        // The order flips each run: Vorn first in run 0, the minimal program first in run 1.
        // Neither one profits steadily from going second.
        for (const bool isVorn : {run % 2 == 0, run % 2 != 0}) {
            const auto startup = isVorn ? measure(display, QStringLiteral(VORN_EXECUTABLE), {demo}, environment)
                                        : measure(display, QStringLiteral(MINIMAL_TABLE_WINDOW_EXECUTABLE), {}, environment);
            // One failed run ends the benchmark, so report() below gets full, equally long sample
            // lists.
            if (!startup) {
                std::cerr << (isVorn ? "vorn" : "the minimal table window") << " showed no painted window\n";
                return 1;
            }
            Samples& samples = isVorn ? vorn : minimal;
            samples.painted.push_back(startup->painted);
            samples.settled.push_back(startup->settled);
        }
    }
    // Samples are in seconds and printed in milliseconds; fastest runs of 0.3 s and 0.2 s print as
    // 300 ms, 200 ms and a ratio of 1.5. The target is printed for reading and does not affect the
    // exit code.
    const auto report = [](const char* what, const std::vector<double>& ours, const std::vector<double>& theirs) {
        const double fastest = *std::min_element(ours.begin(), ours.end());
        const double baseline = *std::min_element(theirs.begin(), theirs.end());
        std::cout << what << ": vorn fastest " << fastest * 1e3 << " ms, median " << median(ours) * 1e3
                  << " ms; minimal table window fastest " << baseline * 1e3 << " ms, median " << median(theirs) * 1e3
                  << " ms; ratio fastest " << fastest / baseline << ", median " << median(ours) / median(theirs)
                  << " (target 2 or less)\n";
    };
    std::cout << runsPerProgram << " interleaved runs of each program on Xvfb " << display.name().toStdString() << '\n';
    report("First window painted", vorn.painted, minimal.painted);
    report("Window settled (last paint)", vorn.settled, minimal.settled);
    return 0;
}
