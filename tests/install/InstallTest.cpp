// `cmake --install` into a temporary prefix: what lands there, whether the desktop entry names the
// installed program and icon, whether the icons draw MAINICON, and whether the program started
// from its entry comes up with its main window (under an X server of the test's own).

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <ostream>

// Readable failures: texts as UTF-8, not as arrays of code units.
void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The hicolor sizes desktops ask for, from menu and panel (16, 24) to the overview (256).
const int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

Result RunTool(const QString& program, const QStringList& args, int timeoutMs = 60000) {
    QProcess process;
    process.start(program, args);
    Result result;
    if (!process.waitForStarted(10000)) {
        result.err = QStringLiteral("cannot start ") + program;
        return result;
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.err = program + QStringLiteral(" did not finish");
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QSet<QString> FilesUnder(const QString& root) {
    QSet<QString> files;
    const QDir base(root);
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.insert(base.relativeFilePath(it.next()));
    }
    return files;
}

// The [Desktop Entry] group: key (with its locale, as in "Name[ru]") to raw value.
QMap<QString, QString> ReadDesktopEntry(const QString& path) {
    QMap<QString, QString> entry;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return entry;
    }
    bool inGroup = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (inGroup && eq > 0) {
            entry.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
        }
    }
    return entry;
}

// The escapes of a string value: \s \n \t \r \\.
QString UnescapeString(const QString& value) {
    QString text;
    for (int i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar c = value[++i];
            text += c == QLatin1Char('s')   ? QStringLiteral(" ")
                    : c == QLatin1Char('n') ? QStringLiteral("\n")
                    : c == QLatin1Char('t') ? QStringLiteral("\t")
                    : c == QLatin1Char('r') ? QStringLiteral("\r")
                                            : QString(c);
        } else {
            text += value[i];
        }
    }
    return text;
}

// The command line of an Exec value as a desktop starts it: string escapes first, then
// arguments split at blanks, double quotes with \" \` \$ \\ inside, and %% for a percent sign
// anywhere, as GLib expands it. Any other field code would hand over a file or URL; the program
// reads no command line.
QStringList ExecArguments(const QString& value, QString* problem) {
    const QString text = UnescapeString(value);
    QStringList args;
    QString current;
    bool inArg = false;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('%')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('%')) {
                current += text[++i];
                inArg = true;
            } else {
                *problem = QStringLiteral("field code in Exec: ") + value;
            }
        } else if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < text.size() &&
                       QStringLiteral("\"`$\\").contains(text[i + 1])) {
                current += text[++i];
            } else {
                current += c;
            }
        } else if (c == QLatin1Char(' ')) {
            if (inArg) {
                args << current;
                current.clear();
                inArg = false;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            inArg = true;
        } else {
            current += c;
            inArg = true;
        }
    }
    if (quoted) {
        *problem = QStringLiteral("unclosed quote in Exec: ") + value;
    }
    if (inArg) {
        args << current;
    }
    return args;
}

bool IsCyrillicText(const QString& text) {
    static const QRegularExpression cyrillic(QStringLiteral("\\p{Cyrillic}"));
    return text.contains(cyrillic) && !text.contains(QChar::ReplacementCharacter) && !text.contains(QLatin1Char('?'));
}

QImage MainIcon() {
    return QImage(QStringLiteral(ARSENAL_MAINICON)).convertToFormat(QImage::Format_ARGB32);
}

// Where the picture of an icon of `size` pixels has a source pixel whose 3 x 3 neighbourhood is of
// one colour, the icon's pixel at the centre of that source pixel must be of that colour; the
// edges between colours may be blended. Returns the first mismatch, or an empty text.
QString CompareWithMainIcon(const QImage& icon, const QImage& source) {
    const int n = source.width();
    for (int y = 1; y + 1 < n; ++y) {
        for (int x = 1; x + 1 < n; ++x) {
            const QRgb colour = source.pixel(x, y);
            bool uniform = true;
            for (int dy = -1; dy <= 1 && uniform; ++dy) {
                for (int dx = -1; dx <= 1 && uniform; ++dx) {
                    uniform = source.pixel(x + dx, y + dy) == colour;
                }
            }
            if (!uniform) {
                continue;
            }
            const int ix = (2 * x + 1) * icon.width() / (2 * n);
            const int iy = (2 * y + 1) * icon.height() / (2 * n);
            const QRgb got = icon.pixel(ix, iy);
            const bool same = qAlpha(colour) == 0 ? qAlpha(got) == 0 : got == colour;
            if (!same) {
                return QStringLiteral("pixel (%1,%2) of the %3 px icon is #%4, MAINICON's (%5,%6) is #%7")
                    .arg(ix)
                    .arg(iy)
                    .arg(icon.width())
                    .arg(got, 8, 16, QLatin1Char('0'))
                    .arg(x)
                    .arg(y)
                    .arg(colour, 8, 16, QLatin1Char('0'));
            }
        }
    }
    return {};
}

// The scalable icon drawn at one unit a pixel: it is made of <rect> elements only.
QImage RasteriseRects(const QString& path, QString* problem) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("cannot read ") + path;
        return {};
    }
    QXmlStreamReader xml(&file);
    QImage image;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const auto a = xml.attributes();
        if (xml.name() == QStringLiteral("svg")) {
            image = QImage(a.value(QStringLiteral("width")).toInt(), a.value(QStringLiteral("height")).toInt(),
                           QImage::Format_ARGB32);
            image.fill(Qt::transparent);
        } else if (xml.name() == QStringLiteral("rect") && !image.isNull()) {
            const int x = a.value(QStringLiteral("x")).toInt();
            const int y = a.value(QStringLiteral("y")).toInt();
            const int w = a.value(QStringLiteral("width")).toInt();
            const int h = a.value(QStringLiteral("height")).toInt();
            const QRgb fill = QColor(a.value(QStringLiteral("fill")).toString()).rgba();
            for (int j = y; j < y + h; ++j) {
                for (int i = x; i < x + w; ++i) {
                    if (image.valid(i, j)) {
                        image.setPixel(i, j, fill);
                    }
                }
            }
        }
    }
    if (xml.hasError()) {
        *problem = path + QStringLiteral(": ") + xml.errorString();
    }
    return image;
}

// An X server on a free display of its own, gone with this object.
class XServer {
public:
    XServer() {
        process_.start(QStringLiteral(ARSENAL_XVFB),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1024x768x24")});
        if (!process_.waitForStarted(10000)) {
            return;
        }
        QByteArray number;
        for (int i = 0; i < 100 && !number.contains('\n'); ++i) {
            process_.waitForReadyRead(100);
            number += process_.readAllStandardOutput();
        }
        if (number.trimmed().isEmpty()) {
            return;
        }
        display_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    }
    ~XServer() {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    const QString& Display() const { return display_; }

private:
    QProcess process_;
    QString display_;
};

struct PrefixCase {
    const char* label;
    const char* folder; // inside a temporary folder
};

std::ostream& operator<<(std::ostream& os, const PrefixCase& c) {
    return os << c.label;
}

// A plain prefix, and one whose path needs quoting and escaping in the desktop entry.
const PrefixCase kPrefixes[] = {
    {"plain", "prefix"},
    {"blanks_quotes_dollar_cyrillic", "Мои программы/it's \"$HOME\" 100%"},
};

class InstallTest : public testing::TestWithParam<PrefixCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.isValid());
        prefix_ = temp_.filePath(QString::fromUtf8(GetParam().folder));
        const Result install =
            RunTool(QStringLiteral(ARSENAL_CMAKE), {QStringLiteral("--install"), QStringLiteral(ARSENAL_BUILD_DIR),
                                                    QStringLiteral("--prefix"), prefix_});
        ASSERT_EQ(install.exitCode, 0) << install.out.toStdString() << install.err.toStdString();
    }

    QString Installed(const QString& relative) const { return prefix_ + QLatin1Char('/') + relative; }
    QString EntryPath() const { return Installed(QStringLiteral("share/applications/arsenal.desktop")); }

    QTemporaryDir temp_;
    QString prefix_;
};

TEST_P(InstallTest, PutsOnlyTheProgramItsReaderItsEntryAndItsIcons) {
    QSet<QString> expected = {QStringLiteral("bin/arsenal"), QStringLiteral("libexec/arsenal/arsenal-mdbread"),
                              QStringLiteral("share/applications/arsenal.desktop"),
                              QStringLiteral("share/icons/hicolor/scalable/apps/arsenal.svg")};
    for (int size : kIconSizes) {
        expected.insert(QStringLiteral("share/icons/hicolor/%1x%1/apps/arsenal.png").arg(size));
    }
    const QSet<QString> landed = FilesUnder(prefix_);
    for (const QString& file : landed - expected) {
        ADD_FAILURE() << "installed but not needed: " << file.toStdString();
    }
    for (const QString& file : expected - landed) {
        ADD_FAILURE() << "not installed: " << file.toStdString();
    }
    EXPECT_TRUE(QFileInfo(Installed(QStringLiteral("bin/arsenal"))).isExecutable());
    EXPECT_TRUE(QFileInfo(Installed(QStringLiteral("libexec/arsenal/arsenal-mdbread"))).isExecutable());

    // The installed program must not lean on the build tree for its libraries, nor search the
    // folder it is started in (an empty or relative search path entry).
    const Result dynamic =
        RunTool(QStringLiteral("readelf"), {QStringLiteral("-d"), Installed(QStringLiteral("bin/arsenal"))});
    ASSERT_EQ(dynamic.exitCode, 0) << dynamic.err.toStdString();
    EXPECT_FALSE(dynamic.out.contains(QStringLiteral(ARSENAL_BUILD_DIR))) << dynamic.out.toStdString();
    // Nor does it name a file of the build folder: it finds its Access reader beside it or in libexec.
    // (A sanitized build keeps the sources' places for its own reports, so only a plain one can tell.)
    for (const char* section : {".rodata", ".data"}) {
        if (ARSENAL_SANITIZED) {
            break;
        }
        const Result strings = RunTool(QStringLiteral("readelf"), {QStringLiteral("-p"), QString::fromLatin1(section),
                                                                   Installed(QStringLiteral("bin/arsenal"))});
        EXPECT_FALSE(strings.out.contains(QStringLiteral(ARSENAL_BUILD_DIR)))
            << section << ": " << strings.out.toStdString();
    }
    static const QRegularExpression searchPath(QStringLiteral("\\((?:RPATH|RUNPATH)\\).*\\[(.*)\\]"));
    auto paths = searchPath.globalMatch(dynamic.out);
    while (paths.hasNext()) {
        for (const QString& entry : paths.next().captured(1).split(QLatin1Char(':'))) {
            EXPECT_TRUE(entry.startsWith(QLatin1Char('/'))) << "search path entry \"" << entry.toStdString() << '"';
        }
    }
}

TEST_P(InstallTest, DesktopEntryNamesTheInstalledProgramAndItsIcon) {
    const QMap<QString, QString> entry = ReadDesktopEntry(EntryPath());
    ASSERT_FALSE(entry.isEmpty()) << "no [Desktop Entry] group in " << EntryPath().toStdString();
    EXPECT_EQ(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    for (const char* key : {"Name[ru]", "GenericName[ru]", "Comment[ru]"}) {
        EXPECT_TRUE(IsCyrillicText(entry.value(QString::fromLatin1(key))))
            << key << " = " << entry.value(QString::fromLatin1(key)).toStdString();
    }

    QString problem;
    const QStringList exec = ExecArguments(entry.value(QStringLiteral("Exec")), &problem);
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    EXPECT_EQ(exec, QStringList{Installed(QStringLiteral("bin/arsenal"))});
    EXPECT_EQ(UnescapeString(entry.value(QStringLiteral("TryExec"))), Installed(QStringLiteral("bin/arsenal")));

    const QString icon = entry.value(QStringLiteral("Icon"));
    ASSERT_FALSE(icon.isEmpty());
    for (int size : kIconSizes) {
        EXPECT_TRUE(
            QFileInfo::exists(Installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(icon))))
            << "Icon=" << icon.toStdString() << " has no " << size << " px picture";
    }

    const Result validate = RunTool(QStringLiteral(ARSENAL_DESKTOP_FILE_VALIDATE), {EntryPath()});
    EXPECT_EQ(validate.exitCode, 0) << validate.out.toStdString() << validate.err.toStdString();
    EXPECT_TRUE(validate.out.trimmed().isEmpty()) << validate.out.toStdString();
}

TEST_P(InstallTest, ProgramStartedFromItsEntryShowsTheMainWindow) {
    const QMap<QString, QString> entry = ReadDesktopEntry(EntryPath());
    QString problem;
    const QStringList exec = ExecArguments(entry.value(QStringLiteral("Exec")), &problem);
    ASSERT_FALSE(exec.isEmpty()) << problem.toStdString();

    const XServer server;
    ASSERT_FALSE(server.Display().isEmpty()) << "no X server from " << ARSENAL_XVFB;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), server.Display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home.path());
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(home.path());
    program.start(exec.first(), exec.mid(1));
    ASSERT_TRUE(program.waitForStarted(10000)) << program.errorString().toStdString();

    // Wait (bounded) for the main window, by its caption, on this test's display only.
    QString window;
    for (int i = 0; i < 150 && window.isEmpty() && program.state() == QProcess::Running; ++i) {
        QProcess search;
        search.setProcessEnvironment(env);
        search.start(QStringLiteral(ARSENAL_XDOTOOL), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                       QStringLiteral("--name"), QStringLiteral("^База данных$")});
        search.waitForFinished(5000);
        window = QString::fromLatin1(search.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
        if (window.isEmpty()) {
            QThread::msleep(200);
        }
    }
    const bool running = program.state() == QProcess::Running;
    QString wmClass;
    if (!window.isEmpty()) {
        QProcess xprop;
        xprop.setProcessEnvironment(env);
        xprop.start(QStringLiteral(ARSENAL_XPROP), {QStringLiteral("-id"), window, QStringLiteral("WM_CLASS")});
        xprop.waitForFinished(5000);
        wmClass = QString::fromUtf8(xprop.readAllStandardOutput());
    }
    program.kill();
    program.waitForFinished(5000);

    ASSERT_TRUE(running) << "the installed program ended: " << program.readAllStandardError().toStdString();
    ASSERT_FALSE(window.isEmpty()) << "no window \"База данных\" appeared";
    // A desktop groups the window under the entry by its WM class.
    const QString startupClass = entry.value(QStringLiteral("StartupWMClass"));
    ASSERT_FALSE(startupClass.isEmpty());
    EXPECT_TRUE(wmClass.contains(QLatin1Char('"') + startupClass + QLatin1Char('"'))) << wmClass.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Prefixes, InstallTest, testing::ValuesIn(kPrefixes),
                         [](const testing::TestParamInfo<PrefixCase>& param) {
                             return std::string(param.param.label);
                         });

// The pictures are the same whatever the prefix: one install into a plain one.
TEST(InstalledIcons, DrawMainIconAtEverySize) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const Result install =
        RunTool(QStringLiteral(ARSENAL_CMAKE), {QStringLiteral("--install"), QStringLiteral(ARSENAL_BUILD_DIR),
                                                QStringLiteral("--prefix"), temp.path()});
    ASSERT_EQ(install.exitCode, 0) << install.err.toStdString();
    const QImage source = MainIcon();
    ASSERT_EQ(source.size(), QSize(32, 32));
    const QString icons = temp.filePath(QStringLiteral("share/icons/hicolor"));

    for (int size : kIconSizes) {
        SCOPED_TRACE(size);
        const QImage icon =
            QImage(icons + QStringLiteral("/%1x%1/apps/arsenal.png").arg(size)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(icon.size(), QSize(size, size));
        EXPECT_EQ(CompareWithMainIcon(icon, source).toStdString(), "");
    }
    // Sizes that are whole multiples of the picture are drawn pixel for pixel.
    const QImage at32 =
        QImage(icons + QStringLiteral("/32x32/apps/arsenal.png")).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(at32, source);

    QString problem;
    const QImage scalable = RasteriseRects(icons + QStringLiteral("/scalable/apps/arsenal.svg"), &problem);
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    EXPECT_EQ(scalable, source);
}

} // namespace
