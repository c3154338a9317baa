// What a local build of the module takes from the local service's address
// file: one address of this machine, of the module's own scheme, with its
// port. The file is another program's, so everything else is refused, and why
// is said.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "extension/service_address.h"

namespace {

// A row either names the address it expects or leaves followed null and gives why, which is
// defaulted so that accepted rows can omit it.
struct FileCase {
    const char* name;
    // A std::string rather than a char pointer, because the Nul row holds a zero byte that a C
    // string would end at: its 22 bytes are the 21 characters of the address and the zero.
    std::string contents;
    const char* builtFor;
    const char* followed;  // the address taken, or nullptr when refused
    const char* why = "";  // the start of the refusal's reason
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// FileCase; a failure then shows the row's name instead of a dump of the struct's bytes.
void PrintTo(const FileCase& file, std::ostream* out) {
    *out << file.name;
}

class AddressFile : public testing::TestWithParam<FileCase> {};

TEST_P(AddressFile, TakesOnlyALoopbackAddressOfTheModulesScheme) {
    const FileCase& file = GetParam();
    // The result of parsing builtFor is dereferenced unchecked, so a new row needs a builtFor that
    // parses as a service address.
    const platform::Outcome<ServiceAddress> taken =
        ParseAddressFile(file.contents, *ParseServiceAddress(file.builtFor));
    if (file.followed != nullptr) {
        ASSERT_TRUE(taken.ok()) << taken.reason();
        // The address is compared after being turned back into a URL, which shows that a line end
        // is dropped while the host keeps its spelling, as in LocalHost.
        EXPECT_EQ(AddressUrl(taken.value()), file.followed);
    } else {
        ASSERT_FALSE(taken.ok()) << AddressUrl(taken.value());
        // Only the start of the reason is compared, so its tail may vary with the contents. An
        // empty why would match every reason, which is why each refused row sets one.
        EXPECT_TRUE(taken.reason().starts_with(file.why)) << taken.reason();
    }
}

// The module's own port need not match the file's: rows built for 8080 follow 41234, 8081 or
// 65535.
const char* const kHttp = "http://127.0.0.1:8080";
const char* const kNotOneAddress = "it does not hold one address";
// It stops here because the reason goes on with the refused host itself, for example 0.0.0.0.
const char* const kNotThisMachine = "its host ";

// Row names become part of the test names, so they must be unique and made of letters, digits or
// underscores. The port rows sit on both sides of the limits: 1 and 65535 are taken, 0 and 65536
// refused. The TooLong row starts with a line that would be taken by itself; the 60 further line
// feeds bring its 22 bytes to 82, over the 64 allowed, so the length has to be what refuses it.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddressFile,
    testing::Values(
        FileCase{"Plain", "http://127.0.0.1:41234", kHttp, "http://127.0.0.1:41234"},
        FileCase{"LineFeed", "http://127.0.0.1:41234\n", kHttp, "http://127.0.0.1:41234"},
        FileCase{"CarriageReturnLineFeed", "http://127.0.0.1:41234\r\n", kHttp,
                 "http://127.0.0.1:41234"},
        FileCase{"AnyLoopbackV4", "http://127.255.0.9:1", kHttp, "http://127.255.0.9:1"},
        FileCase{"LoopbackV6", "http://[::1]:65535\n", kHttp, "http://[::1]:65535"},
        FileCase{"Localhost", "http://LocalHost:8081", kHttp, "http://LocalHost:8081"},
        FileCase{"Secure", "https://localhost:8443\n", "https://localhost:8443",
                 "https://localhost:8443"},
        // Refused: not this machine.
        FileCase{"OtherMachine", "http://192.168.1.5:8080", kHttp, nullptr, kNotThisMachine},
        FileCase{"EveryAddress", "http://0.0.0.0:8080", kHttp, nullptr, kNotThisMachine},
        FileCase{"NameBeforeLoopback", "http://127.0.0.1.evil.example:80", kHttp, nullptr,
                 kNotThisMachine},
        FileCase{"UserInfo", "http://evil@127.0.0.1:8080", kHttp, nullptr, kNotThisMachine},
        FileCase{"LeadingZero", "http://127.0.0.01:8080", kHttp, nullptr, kNotThisMachine},
        FileCase{"ThreeParts", "http://127.0.1:8080", kHttp, nullptr, kNotThisMachine},
        FileCase{"FiveParts", "http://127.0.0.1.1:8080", kHttp, nullptr, kNotThisMachine},
        FileCase{"PartAbove255", "http://127.0.0.256:8080", kHttp, nullptr, kNotThisMachine},
        FileCase{"OtherV6", "http://[::2]:8080", kHttp, nullptr, kNotThisMachine},
        // Refused: another scheme than the module's.
        FileCase{"SecureForPlain", "https://127.0.0.1:8443", kHttp, nullptr,
                 "its address is not of the module's scheme, http://"},
        FileCase{"PlainForSecure", "http://localhost:8080", "https://localhost:8443", nullptr,
                 "its address is not of the module's scheme, https://"},
        // Refused: not one address with its port.
        FileCase{"Empty", "", kHttp, nullptr, kNotOneAddress},
        FileCase{"NoPort", "http://127.0.0.1", kHttp, nullptr, kNotOneAddress},
        FileCase{"PortZero", "http://127.0.0.1:0", kHttp, nullptr, kNotOneAddress},
        FileCase{"PortAbove65535", "http://127.0.0.1:65536", kHttp, nullptr, kNotOneAddress},
        FileCase{"SignedPort", "http://127.0.0.1:+80", kHttp, nullptr, kNotOneAddress},
        FileCase{"Path", "http://127.0.0.1:8080/api", kHttp, nullptr, kNotOneAddress},
        FileCase{"TwoLines", "http://127.0.0.1:8080\nhttp://127.0.0.1:8081\n", kHttp, nullptr,
                 kNotOneAddress},
        FileCase{"Blank", " http://127.0.0.1:8080", kHttp, nullptr, kNotOneAddress},
        FileCase{"Nul", std::string("http://127.0.0.1:8080\0", 22), kHttp, nullptr, kNotOneAddress},
        FileCase{"NotText", "\xEF\xBB\xBFhttp://127.0.0.1:8080", kHttp, nullptr, kNotOneAddress},
        FileCase{"NoScheme", "127.0.0.1:8080", kHttp, nullptr, kNotOneAddress},
        // Refused: past the budget, whatever it starts with.
        FileCase{"TooLong", "http://127.0.0.1:8080\n" + std::string(60, '\n'), kHttp, nullptr,
                 "it holds more than 64 bytes"}),
    [](const testing::TestParamInfo<FileCase>& info) { return info.param.name; });

}  // namespace
