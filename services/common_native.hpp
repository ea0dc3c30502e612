// Facts about the device the game runs on, asked of the host.
#pragma once

class CommonNative {
public:
    static int getApiLevel();  // the platform's API level; 0 when unknown or without a host
};
