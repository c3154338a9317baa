// The configuration strings: setter actions, properties, the expressions that
// read them, and their sharing with request threads.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "extension/base_url.h"
#include "tests/extension/hosted_extension.h"

namespace {

using core_test::HostedExtension;
using core_test::Utf8;

// The private key is stored as given, as the property stores it: it is signed,
// never sent, and an encoded key would sign wrongly.
TEST(Configuration, SettersStoreTheEncodedTextAndTheKeyAsGiven) {
    HostedExtension hosted;
    Extension& ext = *hosted.ext;
    ext.SetGameId(WIDE("12 34"));
    ext.SetPrivateKey(WIDE("a/b"));
    ext.SetGuestName(WIDE("Jos\u00E9+"));
    EXPECT_EQ(Utf8(ext.GetGameId()), "12+34");
    EXPECT_EQ(Utf8(ext.GetPrivateKey()), "a/b");
    EXPECT_EQ(Utf8(ext.GetGuestName()), "Jos%C3%A9%2B");

    const ConfigSnapshot config = ext.Config();
    EXPECT_EQ(Utf8(config.gameId), "12+34");
    EXPECT_EQ(Utf8(config.privateKey), "a/b");
    EXPECT_EQ(Utf8(config.guestName), "Jos%C3%A9%2B");
}

TEST(Configuration, EmptyOrNullTextEmptiesTheValue) {
    HostedExtension hosted;
    Extension& ext = *hosted.ext;
    ext.SetGuestName(WIDE("guest"));
    ext.SetGuestName(WIDE(""));
    EXPECT_EQ(Utf8(ext.GetGuestName()), "");
    ext.SetGameId(WIDE("1"));
    ext.SetGameId(nullptr);
    EXPECT_EQ(Utf8(ext.GetGameId()), "");
}

TEST(Configuration, StoredIdentityIsReadAsStored) {
    HostedExtension hosted;
    Extension& ext = *hosted.ext;
    EXPECT_EQ(Utf8(ext.GetUsername()), "");
    EXPECT_EQ(Utf8(ext.GetUserToken()), "");
    ConfigSnapshot sent;
    ext.StoreIdentity(WIDE("a+b"), WIDE("t%2F"), sent);
    EXPECT_EQ(Utf8(ext.GetUsername()), "a+b");
    EXPECT_EQ(Utf8(ext.GetUserToken()), "t%2F");
    EXPECT_EQ(Utf8(sent.username), "a+b");
    EXPECT_EQ(Utf8(sent.userToken), "t%2F");
    // An absent value keeps the stored one, and the pair sent is the stored pair.
    ext.StoreIdentity(WIDE("c"), std::nullopt, sent);
    EXPECT_EQ(Utf8(ext.GetUsername()), "c");
    EXPECT_EQ(Utf8(ext.GetUserToken()), "t%2F");
    EXPECT_EQ(Utf8(sent.userToken), "t%2F");
    ext.StoreIdentity(std::nullopt, WIDE("u"), sent);
    EXPECT_EQ(Utf8(ext.Config().userToken), "u");
    EXPECT_EQ(Utf8(sent.username), "c");
}

TEST(Configuration, BaseUrlIsTheBuildSetting) {
    SetServiceBaseUrl(WIDE("http://example.invalid:8080"));
    HostedExtension hosted;
    SetServiceBaseUrl(WIDE("http://127.0.0.1:1"));
    EXPECT_EQ(Utf8(hosted.ext->Config().baseUrl), "http://example.invalid:8080");
}

TEST(Configuration, PropertiesAreStoredAsTyped) {
    core_test::TestDocument document;
    auto editData = core_test::EditDataWith("12 34", "k/\xC3\xA9");
    HostedExtension hosted(&editData);
    EXPECT_EQ(Utf8(hosted.ext->GetGameId()), "12 34");
    EXPECT_EQ(Utf8(hosted.ext->GetPrivateKey()), "k/\xC3\xA9");
}

TEST(Configuration, EmptyPropertiesGiveEmptyValues) {
    core_test::TestDocument document;
    auto editData = core_test::EditDataWith("", "");
    core_test::ObservedBoxes boxes;
    HostedExtension hosted(&editData);
    EXPECT_EQ(Utf8(hosted.ext->GetGameId()), "");
    EXPECT_EQ(Utf8(hosted.ext->GetPrivateKey()), "");
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Request threads copy the strings while the main thread replaces them; the
// thread sanitizer build checks that the copies are guarded.
TEST(Configuration, CopiesAndAssignmentsDoNotRace) {
    HostedExtension hosted;
    Extension& ext = *hosted.ext;
    std::thread reader([&] {
        for (int i = 0; i < 2000; ++i) {
            const ConfigSnapshot config = ext.Config();
            ASSERT_TRUE(config.gameId.empty() || config.gameId == WIDE("a+b") ||
                        config.gameId == WIDE("c"));
        }
    });
    std::thread identity([&] {
        ConfigSnapshot sent;
        for (int i = 0; i < 2000; ++i)
            ext.StoreIdentity(WIDE("u"), WIDE("t"), sent);
    });
    for (int i = 0; i < 2000; ++i) {
        ext.SetGameId(i % 2 ? WIDE("a b") : WIDE("c"));
        ext.GetGameId();
        ext.GetUsername();
        hosted.runtime.ReleaseExpressionStrings();
    }
    reader.join();
    identity.join();
    EXPECT_EQ(Utf8(ext.GetUsername()), "u");
}

}  // namespace
