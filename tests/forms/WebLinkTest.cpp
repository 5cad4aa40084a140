/*
 * Tests FileExtension and OpenWebLink. OpenWebLink rewrites the address to https and hands it to a
 * launcher callback. When the callback returns a code other than kLaunched, it shows a single
 * exclamation message through the dialogs.
 */
#include "forms/weblink.h"

#include "FormsTestSupport.h"
#include "files/PathNames.h"

namespace {

TEST(FileExtension, IsTheTextAfterTheLastDotOfTheName) {
    const struct {
        const char* path;
        bool lowerCase;
        const char* extension;
    } cases[] = {
        {"/home/ann/Letter.TXT", true, "txt"},    {"/home/ann/Letter.TXT", false, "TXT"},
        {"/home/ann.b/README", true, ""},         {"archive.tar.gz", true, "gz"},
        {"https://www.example.COM", true, "com"}, {"", true, ""},
    };
    // A dot in a folder name does not count, and a name with no dot gives "". lowerCase only
    // decides the case of the result.
    for (const auto& c : cases)
        EXPECT_EQ(FileExtension(c.path, c.lowerCase), c.extension) << c.path;
}

TEST(OpenWebLink, OpensTheAddressOverHttps) {
    const struct {
        const char* address;
        const char* opened;
    } cases[] = {
        {"https://sealpost.example.org/", "https://sealpost.example.org/"},
        {"http://sealpost.example.org/", "https://sealpost.example.org/"},
        {"HTTP://Sealpost.Example.org", "https://Sealpost.Example.org"},
        {"hTtP://a.example.org/?next=http://b.example.org",
         "https://a.example.org/?next=https://b.example.org"},
    };
    for (const auto& c : cases) {
        ScriptedDialogs dialogs;
        QStringList opened;
        OpenWebLink(c.address, dialogs, [&](const QString& address) {
            opened.append(address);
            // kLaunched means success, in which case no dialog is shown at all.
            return int(kLaunched);
        });
        EXPECT_EQ(opened, QStringList{c.opened});
        EXPECT_TRUE(dialogs.calls().empty());
    }
}

TEST(OpenWebLink, AFailureNamesItsCode) {
    const QString start = "Error launching web browser, error code = ";
    const struct {
        int code;
        QString message;
    } cases[] = {
        {kLaunchNoHandler, start + "31.\n\nFile extension 'org' is not associated with any "
                                   "application program."},
        {kLaunchOutOfMemory, start + "8.\n\nOut of memory."},
        {kLaunchNotFound, start + "2.\n\nPlease try once more."},
        {5, start + "5."},
        {0, start + "0."},
        {32, start + "32."},
    };
    // Three known codes add a blank line and an explanation. The no-handler text names "org", the
    // lower-cased extension of the address. Any other code, including 0 and 32, gives only the
    // number.
    for (const auto& c : cases) {
        ScriptedDialogs dialogs;
        OpenWebLink("http://sealpost.example.ORG", dialogs, [&](const QString&) { return c.code; });
        const auto messages = dialogs.messages();
        ASSERT_EQ(messages.size(), 1u) << c.code;
        EXPECT_EQ(messages[0].text, c.message);
        EXPECT_EQ(messages[0].title, "Cannot launch web browser");
        EXPECT_EQ(messages[0].icon, MsgIcon::Exclamation);
    }
}

} // namespace
