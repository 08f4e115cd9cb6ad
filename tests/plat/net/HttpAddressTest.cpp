/*
 * Feeds URLs to the address parser and checks three results: the normalised origin, whether the
 * host is loopback, and whether a request to it is allowed. In the table, https is allowed to a
 * remote host, while plain http is allowed only to loopback.
 */
#include <gtest/gtest.h>

#include "plat/net/Http.h"

namespace {

using plat::HttpAddress;

struct AddressCase {
  const char* url;
  bool valid;
  const char* origin;  // when valid
  bool loopback;
  bool allowed;
};

TEST(HttpAddress, ParsesOriginsAndDecidesWhatIsAllowed) {
  const AddressCase cases[] = {
      {"http://127.0.0.1:8080/KGW", true, "http://127.0.0.1:8080", true, true},
      {"HTTP://LocalHost/x", true, "http://localhost:80", true, true},
      {"http://127.200.3.4", true, "http://127.200.3.4:80", true, true},
      {"http://[::1]:9000/a?b", true, "http://[::1]:9000", true, true},
      {"https://games.example.org/KGW", true, "https://games.example.org:443", false, true},
      {"http://games.example.org/KGW", true, "http://games.example.org:80", false, false},
      {"http://128.0.0.1/", true, "http://128.0.0.1:80", false, false},
      {"http://127.0.0.1.example.org/", true, "http://127.0.0.1.example.org:80", false, false},
      {"http://localhost.example.org/", true, "http://localhost.example.org:80", false, false},
      {"ftp://127.0.0.1/", false, "", false, false},
      {"file:///etc/passwd", false, "", false, false},
      {"http://user:pw@127.0.0.1/", false, "", false, false},
      {"http://127.0.0.1:0/", false, "", false, false},
      {"http://127.0.0.1:70000/", false, "", false, false},
      {"http://127.0.0.1:/", false, "", false, false},
      {"http:///path", false, "", false, false},
      {"http://127.0.0.1/a b", false, "", false, false},
      {"127.0.0.1:8080", false, "", false, false},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.url);
    std::optional<HttpAddress> a = HttpAddress::Parse(c.url);
    ASSERT_EQ(a.has_value(), c.valid);
    // Rows that must not parse end here, so their last three fields are not compared.
    if (!a) continue;
    EXPECT_EQ(a->origin(), c.origin);
    EXPECT_EQ(a->isLoopback(), c.loopback);
    EXPECT_EQ(a->isAllowed(), c.allowed);
  }
}

TEST(HttpAddress, SameOriginDespiteDefaultPortAndCase) {
  EXPECT_EQ(HttpAddress::Parse("https://Example.org/up")->origin(),
            HttpAddress::Parse("https://example.org:443/other?x")->origin());
  EXPECT_NE(HttpAddress::Parse("https://example.org/")->origin(),
            HttpAddress::Parse("http://example.org/")->origin());
}

}  // namespace
