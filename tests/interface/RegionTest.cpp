/*
 * Checks region arithmetic by counting covered pixels, so a result does not depend on how a region
 * splits itself into rectangles. The helper expands a region into a set of points and fails if two
 * of its rectangles share one. The tests then combine, cut, move and empty regions and compare the
 * counts with sums worked out by hand.
 */
#include <Region.h>
#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace
{

// The pixels of a region, for comparing regions by what they cover.
std::set<std::pair<int, int>> pixels(const BRegion& region)
{
    std::set<std::pair<int, int>> out;
    for (int32 i = 0; i < region.CountRects(); i++) {
        BRect r = region.RectAt(i);
        // Both edges belong to a rectangle, so 0 to 9 is ten pixels.
        for (int y = (int)r.top; y <= (int)r.bottom; y++)
            for (int x = (int)r.left; x <= (int)r.right; x++)
                EXPECT_TRUE(out.insert({x, y}).second) << "rectangles overlap at " << x << "," << y;
    }
    return out;
}

TEST(RegionTest, IncludeExcludeIntersect)
{
    BRegion region(BRect(0, 0, 9, 9));
    region.Include(BRect(5, 5, 14, 14));
    EXPECT_EQ(pixels(region).size(), 100u + 100u - 25u);
    EXPECT_EQ(region.Frame(), BRect(0, 0, 14, 14));
    region.Exclude(BRect(2, 2, 12, 12));
    // Inside the cut: 64 pixels of each square, 25 of them shared.
    EXPECT_EQ(pixels(region).size(), 175u - (64u + 64u - 25u));
    EXPECT_FALSE(region.Contains(BPoint(6, 6)));
    EXPECT_TRUE(region.Contains(BPoint(0.5f, 0.5f)));
    EXPECT_TRUE(region.Contains(BPoint(14, 14)));
    // This rectangle lies wholly inside the cut of 2 to 12; the next one reaches rows 13 and 14,
    // which survive.
    EXPECT_FALSE(region.Intersects(BRect(3, 3, 11, 11)));
    EXPECT_TRUE(region.Intersects(BRect(12, 13, 20, 20)));

    BRegion other(BRect(0, 0, 4, 0));
    region.IntersectWith(&other);
    EXPECT_EQ(pixels(region).size(), 5u);
    region.OffsetBy(10, 20);
    EXPECT_EQ(region.Frame(), BRect(10, 20, 14, 20));
    EXPECT_EQ(region, BRegion(BRect(10, 20, 14, 20)));
}

TEST(RegionTest, BorderIsTheBoundsWithoutThePicture)
{
    // The video window's border: its bounds less the picture inside a 5-pixel margin.
    BRegion border(BRect(0, 0, 169, 129));
    border.Exclude(BRect(5, 5, 164, 124));
    EXPECT_EQ(pixels(border).size(), 170u * 130u - 160u * 120u);
    EXPECT_FALSE(border.Intersects(BRect(5, 5, 164, 124)));
    EXPECT_TRUE(border.Intersects(BRect(0, 0, 5, 5)));
}

TEST(RegionTest, EmptyAndInvalid)
{
    BRegion region;
    EXPECT_EQ(region.CountRects(), 0);
    EXPECT_FALSE(region.Frame().IsValid());
    region.Include(BRect());
    EXPECT_EQ(region.CountRects(), 0);
    region.Include(BRect(1, 1, 2, 2));
    // The region is its own argument here, so it is read while being emptied.
    region.Exclude(&region);
    EXPECT_EQ(region.CountRects(), 0);
    EXPECT_FALSE(region.RectAt(0).IsValid());
}

} // namespace
