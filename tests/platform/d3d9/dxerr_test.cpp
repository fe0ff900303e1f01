// Every result code the layer declares has a name and a description.
#include "d3d9/dxerr.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace d3d9;

// Runs a table of result codes through both lookup functions: each must give a name other than the
// fallback and a description longer than ten characters. The names must also differ from one
// another, a few codes are pinned to their numbers, and a code outside the table has to come back
// with the fallback texts.
TEST(DxErr, EveryDeclaredCodeHasANameAndADescription) {
    const HRESULT codes[] = {D3D_OK,
                             E_FAIL,
                             E_OUTOFMEMORY,
                             D3DERR_OUTOFVIDEOMEMORY,
                             D3DERR_DRIVERINTERNALERROR,
                             D3DERR_NOTFOUND,
                             D3DERR_DEVICELOST,
                             D3DERR_DEVICENOTRESET,
                             D3DERR_NOTAVAILABLE,
                             D3DERR_INVALIDCALL};
    // A set drops duplicates, so two codes sharing a name would leave it smaller than the table.
    std::set<std::string> names;
    for (HRESULT code : codes) {
        std::string name = DXGetErrorString(code);
        EXPECT_NE(name, "Unknown") << std::hex << code;
        EXPECT_GT(std::string(DXGetErrorDescription(code)).size(), 10u) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), std::size(codes));
    EXPECT_STREQ(DXGetErrorString(D3DERR_DEVICELOST), "D3DERR_DEVICELOST");
    // The codes the renderer compares against, as they appear in its log.
    EXPECT_EQ(DWORD(D3DERR_DEVICELOST), 0x88760868u);
    EXPECT_EQ(DWORD(D3DERR_DEVICENOTRESET), 0x88760869u);
    EXPECT_EQ(DWORD(D3DERR_DRIVERINTERNALERROR), 0x88760827u);
    EXPECT_STREQ(DXGetErrorString(makeResult(0x88760001)), "Unknown");
    EXPECT_STREQ(DXGetErrorDescription(makeResult(0x88760001)), "Unknown error.");
}

} // namespace
