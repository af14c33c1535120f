// The desk's window through its real widgets: room for the form, the layout kept for the clerk
// and put back, help and about, and a dark palette.
#include "desk_fixture.h"
#include "host/settings.h"
#include "platform/qt/qt_pump.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>

#include <fstream>

namespace qm::host::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class DeskWindowTest : public DeskTest {
protected:
    // The grid's rectangle in the workspace's coordinates.
    QRect GridInWorkspace() const {
        QTableView* grid = Grid();
        return QRect(grid->mapTo(Window->Workspace(), QPoint(0, 0)), grid->size());
    }
    static QString LayoutFile() { return desk::LayoutPath(QString::fromStdString(SettingsPath())); }
    // A new window for the same clerk, as the next start would open it.
    void Restart() {
        Window->close();
        Settle();
        Window.reset();
        Window = std::make_unique<MainWindow>(*S);
        Window->Desk().Begin("clerk", DbPath);
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        Open();
    }
};

TEST_F(DeskWindowTest, TheGridFillsTheWorkspaceAndFollowsTheWindow) {
    Open();
    const QRect room = Window->Workspace()->rect();
    QRect grid = GridInWorkspace();
    // Only the title bar, the panel's caption and margins lie around it.
    EXPECT_LT(room.width() - grid.width(), 60);
    EXPECT_LT(room.height() - grid.height(), 90);
    const QSize before = grid.size();
    Window->resize(Window->size() + QSize(300, 200));
    Settle();
    EXPECT_EQ(GridInWorkspace().size(), before + QSize(300, 200));
    Window->resize(Window->size() - QSize(150, 100));
    Settle();
    EXPECT_EQ(GridInWorkspace().size(), before + QSize(150, 100));
}

TEST_F(DeskWindowTest, TheWindowFitsTheScreenAndNeverGetsSmallerThanTheForm) {
    Open();
    const QRect screen = Window->screen()->availableGeometry();
    EXPECT_LE(Window->width(), std::max(screen.width(), Window->minimumWidth()));
    EXPECT_LE(Window->height(), std::max(screen.height(), Window->minimumHeight()));
    QWidget* form = qm::WidgetOfHandle(Window->FormId());
    ASSERT_NE(form, nullptr);
    const QSize least = form->minimumSizeHint();
    ASSERT_GT(least.width(), 500);
    Window->resize(100, 100);
    Settle();
    // The whole form still shows: the workspace is at least its minimum, nothing needs scrolling.
    EXPECT_GE(Window->Workspace()->width(), least.width());
    EXPECT_GE(Window->Workspace()->height(), least.height());
    EXPECT_EQ(form->size(), Window->Workspace()->size());
    EXPECT_GE(GridInWorkspace().width(), 488);
    EXPECT_GE(GridInWorkspace().height(), 450);
    // Without the form the window may shrink again.
    QTest::mouseClick(Window->findChild<QWidget*>("btnFormTitleColse"), Qt::LeftButton);
    Settle();
    ASSERT_EQ(Window->FormId(), 0u);
    Window->resize(400, 300);
    Settle();
    EXPECT_LT(Window->Workspace()->height(), least.height());
}

TEST_F(DeskWindowTest, WidthsOrderAndGeometryComeBackAtTheNextStartUntilTheDefaultsAreRestored) {
    Open();
    QHeaderView* header = Grid()->horizontalHeader();
    const int code = FindFieldColumn(Grid(), "MEMAC001");
    const int name = FindFieldColumn(Grid(), "MEMAC002");
    const int defaultWidth = header->sectionSize(name);
    const int defaultVisual = header->visualIndex(name);
    // The clerk widens the name column with the mouse on its right edge and puts it first.
    const int edge = header->sectionViewportPosition(name) + header->sectionSize(name) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(edge, y));
    QMouseEvent drag(QEvent::MouseMove, QPointF(edge + 80, y),
                     header->viewport()->mapToGlobal(QPointF(edge + 80, y)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &drag);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(edge + 80, y));
    ASSERT_EQ(header->sectionSize(name), defaultWidth + 80);
    header->moveSection(header->visualIndex(name), header->visualIndex(code));
    Window->resize(Window->size() + QSize(120, 60));
    Settle();
    const QSize size = Window->size();

    Restart();
    header = Grid()->horizontalHeader();
    EXPECT_EQ(header->sectionSize(name), defaultWidth + 80);
    EXPECT_LT(header->visualIndex(name), header->visualIndex(code));
    EXPECT_EQ(Window->size(), size);
    // A search reads the rows again; the columns stay as the clerk left them.
    Key(Qt::Key_F3);
    EXPECT_EQ(header->sectionSize(name), defaultWidth + 80);
    EXPECT_LT(header->visualIndex(name), header->visualIndex(code));

    MenuAction("restoreLayout")->trigger();
    Settle();
    EXPECT_EQ(header->sectionSize(name), defaultWidth);
    EXPECT_EQ(header->visualIndex(name), defaultVisual);
    EXPECT_FALSE(QSettings(LayoutFile(), QSettings::IniFormat).contains("Layout/clerk/columns"));
}

TEST_F(DeskWindowTest, AKeptLayoutLeavesTheSettingsFileAsTheClerkWroteItAndRaisesNoNoteAtTheNextStart) {
    const std::string settings = SettingsPath();
    std::filesystem::create_directories(std::filesystem::path(settings).parent_path());
    const std::string written = "; the team's store\n[General]\nuser=clerk\n";
    std::ofstream(settings) << written;
    Open();
    Restart();
    Window->close();
    Settle();
    EXPECT_TRUE(QFileInfo::exists(LayoutFile()));
    std::ifstream in(settings);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), written);
    Options next;
    ApplySettings(next, settings);
    EXPECT_TRUE(next.Notes.empty()) << next.Notes.front();
    EXPECT_EQ(next.User, "clerk");
}

// Records the file the manual was opened from instead of starting a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) { Opened = url; }

public:
    QUrl Opened;
};

TEST_F(DeskWindowTest, HelpOpensTheShippedManualAndAboutNamesVersionLicenceStoreAndUser) {
    Open();
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    Key(Qt::Key_F1);
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_TRUE(catcher.Opened.isLocalFile()) << catcher.Opened.toString().toStdString();
    EXPECT_TRUE(catcher.Opened.toLocalFile().endsWith("manual.html"));
    EXPECT_TRUE(QFileInfo::exists(catcher.Opened.toLocalFile()));

    QString about;
    ASSERT_TRUE(OnModal<QMessageBox>([&] { MenuAction("about")->trigger(); },
                                     [&](QMessageBox* box) {
                                         about = box->text();
                                         box->accept();
                                     }));
    EXPECT_THAT(about.toStdString(), HasSubstr("版本：" QM_TEST_VERSION));
    EXPECT_THAT(about.toStdString(), HasSubstr("MIT"));
    EXPECT_THAT(about.toStdString(), HasSubstr(DbPath));
    EXPECT_THAT(about.toStdString(), HasSubstr("用户：clerk"));
    // A server's password never shows, wherever the address carries it.
    Window->Desk().Begin("clerk", "postgresql://clerk:s3cret@db.example.com/qm?sslpassword=k3y");
    ASSERT_TRUE(OnModal<QMessageBox>([&] { MenuAction("about")->trigger(); },
                                     [&](QMessageBox* box) {
                                         about = box->text();
                                         box->accept();
                                     }));
    EXPECT_THAT(about.toStdString(), HasSubstr("db.example.com/qm"));
    EXPECT_THAT(about.toStdString(), Not(HasSubstr("s3cret")));
    EXPECT_THAT(about.toStdString(), Not(HasSubstr("k3y")));
    EXPECT_FALSE(Window->windowIcon().isNull());
    EXPECT_FALSE(Window->windowIcon().pixmap(32).isNull());
}

// How many of an icon's pixels stand out from the background they are drawn on.
int Contrasting(const QIcon& icon, const QColor& background) {
    const QImage image = icon.pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 128 && std::abs(c.lightness() - background.lightness()) > 90) ++count;
        }
    return count;
}

TEST_F(DeskWindowTest, UnderADarkPaletteEveryToolbarIconStandsOut) {
    const QPalette light = QApplication::palette();
    const QString style = QApplication::style()->name();
    struct Case {
        const char* what;
        bool fromEnvironment; // QMHOST_PALETTE=dark at start, else a dark QPalette set on the fly
    } cases[] = {{"a dark QPalette", false}, {"QMHOST_PALETTE=dark", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fromEnvironment) {
            qputenv("QMHOST_PALETTE", "dark");
            Restart();
            qunsetenv("QMHOST_PALETTE");
            EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 80);
            EXPECT_GT(QApplication::palette().color(QPalette::WindowText).lightness(), 200);
        } else {
            QPalette dark;
            for (auto role : {QPalette::Window, QPalette::Button, QPalette::Base})
                dark.setColor(role, QColor(0x2b, 0x2b, 0x2b));
            for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
                dark.setColor(role, QColor(0xee, 0xee, 0xee));
            QApplication::setPalette(dark);
            Open();
        }
        auto* bar = Window->findChild<QToolBar*>("commandBar");
        ASSERT_NE(bar, nullptr);
        ASSERT_GE(bar->actions().size(), 10);
        for (QAction* action : bar->actions()) {
            if (action->isSeparator()) continue;
            EXPECT_GE(Contrasting(action->icon(), bar->palette().color(QPalette::Button)), 20)
                << action->text().toStdString();
        }
        // The workspace keeps the host's colour; the grid its own rows.
        EXPECT_EQ(Window->Workspace()->palette().color(QPalette::Window), QColor(0x95, 0xB2, 0xC3));
        QApplication::setStyle(style);
        QApplication::setPalette(light);
    }
}

} // namespace
} // namespace qm::host::testing

#include "desk_window_test.moc"
