// No password of a store address is ever shown: the masks over each address form, the start-up
// errors of the real host, and every place in the host's sources that builds a message from one.
#include "host/address_mask.h"
#include "host/host_app.h"
#include "host/ui/startup_window.h"
#include "store_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <iostream>
#include <regex>

namespace qm::host::testing {
namespace {

// The binary's one QApplication is set up by startup_test.cpp.

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

struct MaskCase {
    std::string Address;
    std::string Masked;
    std::vector<std::string> Secrets; // how the server and its messages may spell them
};

const MaskCase kCases[] = {
    {"postgresql://clerk:Pa55word@db.example.com/qm",
     "postgresql://clerk:****@db.example.com/qm",
     {"Pa55word"}},
    {"postgres://clerk:p%40ss%2Fw@db:5433/qm?sslmode=verify-full",
     "postgres://clerk:****@db:5433/qm?sslmode=verify-full",
     {"p%40ss%2Fw", "p@ss/w"}},
    // An '@' and a '/' left unencoded in the password.
    {"postgresql://clerk:p@ss/w@db/qm", "postgresql://clerk:****@db/qm", {"p@ss/w"}},
    {"postgresql:///qm?host=/run/pg&password=Qu3ry&sslpassword=K3y",
     "postgresql:///qm?host=/run/pg&password=****&sslpassword=****",
     {"Qu3ry", "K3y"}},
    {"postgresql://db,db2/qm?PASSWORD=Upp3r", "postgresql://db,db2/qm?PASSWORD=****", {"Upp3r"}},
    {"host=db dbname=qm password=Kw0rd user=clerk", "host=db dbname=qm password=**** user=clerk", {"Kw0rd"}},
    {"host=db password = 'se cr\\'et' dbname=qm",
     "host=db password = **** dbname=qm",
     {"'se cr\\'et'", "se cr'et"}},
    {"dbname=qm sslpassword=K3yfile", "dbname=qm sslpassword=****", {"K3yfile"}},
    // Nothing to hide.
    {"postgresql://clerk@db/qm", "postgresql://clerk@db/qm", {}},
    {"/home/clerk/password=x.db", "/home/clerk/password=x.db", {}},
    {"levels.db", "levels.db", {}},
};

TEST(AddressMask, EveryFormHidesItsPasswords) {
    for (const MaskCase& c : kCases) {
        EXPECT_EQ(MaskedAddress(c.Address), c.Masked) << c.Address;
        std::vector<std::string> secrets = AddressSecrets(c.Address);
        for (const std::string& s : c.Secrets)
            EXPECT_NE(std::find(secrets.begin(), secrets.end(), s), secrets.end()) << c.Address << ": " << s;
        // A server's message may quote the address or the password however it likes.
        std::string text = "cannot connect to “" + c.Address + "”: bad value";
        for (const std::string& s : c.Secrets)
            text += " \"" + s + "\"";
        const std::string masked = MaskSecrets(text, c.Address);
        for (const std::string& s : c.Secrets)
            EXPECT_FALSE(Contains(masked, s)) << masked;
        EXPECT_TRUE(Contains(masked, c.Masked)) << masked;
    }
}

std::string StartErrors(const Options& o) {
    std::ostringstream err;
    std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
    EXPECT_EQ(RunHost(o), 2);
    std::cerr.rdbuf(old);
    return err.str();
}

// The real host, given server addresses it cannot reach: the reason is there, the password not.
TEST(AddressMask, StartUpErrorsShowNoPassword) {
    const auto dir = FreshTempDir("mask");
    const std::string socket = (dir / "nowhere").string();
    const std::string secret = "Zq7vS3cret";
    const std::string addresses[] = {
        "postgresql://clerk:" + secret + "@/qm?host=" + socket,
        "postgresql:///qm?host=" + socket + "&password=" + secret,
        "host=" + socket + " dbname=qm password=" + secret,
        "host=" + socket + " dbname=qm password='" + secret + " x'",
        // libpq quotes what it cannot read
        "host=" + socket + " port=" + secret + " password=" + secret,
    };
    for (const std::string& address : addresses) {
        Options o;
        o.DbPath = address;
        o.User = "clerk";
        o.Group = "g01";
        o.ScreenshotPath = (dir / "shot.png").string();
        const std::string err = StartErrors(o);
        EXPECT_TRUE(Contains(err, "无法连接数据库服务器")) << err;
        EXPECT_TRUE(Contains(err, "****")) << err;
        EXPECT_FALSE(Contains(err, secret)) << err;
    }
    // The window a desktop start shows says the same.
    Options o;
    o.DbPath = addresses[0];
    o.User = "clerk";
    o.Group = "g01";
    std::string shown;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "startupFailure") {
                if (auto* label = w->findChild<QLabel*>("startupReason")) shown = label->text().toStdString();
                w->close();
            }
    });
    StartErrors(o);
    EXPECT_TRUE(Contains(shown, "无法连接数据库服务器")) << shown;
    EXPECT_FALSE(Contains(shown, secret)) << shown;
    std::filesystem::remove_all(dir);
}

// Every line of the host (outside its store, which never sees a message's address) that puts a
// store address into a text goes through MaskedAddress.
TEST(AddressMask, EveryMessagePathMasks) {
    const std::filesystem::path host = std::filesystem::path(QM_TEST_SOURCE_DIR) / "host";
    const std::regex address(
        R"((<<|\+)\s*(options\.|o\.)?(DbPath|dbPath|address)\b|\b(DbPath|dbPath)\s*(\+|<<))");
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(host)) {
        const auto& p = entry.path();
        if (p.extension() != ".cpp" || p.parent_path().filename() == "store" ||
            p.filename() == "address_mask.cpp")
            continue;
        ++files;
        std::ifstream in(p);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            if (std::regex_search(line, address))
                ADD_FAILURE() << p.string() << ":" << number << " shows a store address unmasked: " << line;
        }
    }
    EXPECT_GT(files, 10);
}

} // namespace
} // namespace qm::host::testing
