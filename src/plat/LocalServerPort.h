#pragma once
// The port on 127.0.0.1 where the local game server listens and where the launcher looks for it by
// default; kept in one place so the two never drift apart.

namespace plat {
inline constexpr int kLocalServerPort = 8642;
}
