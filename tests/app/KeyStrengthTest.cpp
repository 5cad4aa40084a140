// Generated keys and key strength: the shape and spread of generated keys, and strength
// estimates that judge what reaches the engine.
#include "key/KeyStrength.h"

#include "AppTestHelpers.h"
#include "key/KeyChecksum.h"
#include "key/KeyMaterial.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <map>

namespace {

QString NewKey() {
    QString key;
    EXPECT_TRUE(GenerateKey(key).ok());
    return key;
}

TEST(KeyGenerator, KeysAreGroupsOfFourFromTheAlphabetAndFitTheKeyRule) {
    const QRegularExpression shape(QStringLiteral("^[A-HJ-NP-Z2-9]{4}( [A-HJ-NP-Z2-9]{4}){7}$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        QString key;
        ASSERT_TRUE(GenerateKey(key).ok());
        EXPECT_TRUE(shape.match(key).hasMatch()) << key.toStdString();
        EXPECT_EQ(NormaliseKey(key).size(), kGeneratedKeyLength);
        // Confirmed in the key dialog, it is kept as it was generated.
        EXPECT_EQ(StoredKeyText(key), key);
        EXPECT_TRUE(KeyCharactersWithoutByte(key).isEmpty());
        seen.insert(key);
    }
    EXPECT_EQ(seen.size(), 200) << "a key came twice";
}

TEST(KeyGenerator, EverySymbolTurnsUpAtEveryPlace) {
    // 2,000 keys put each of the 32 symbols at each place about 62 times; a place that never
    // sees a symbol, or sees one more than three times as often as expected, is biased.
    constexpr int kKeys = 2000;
    std::map<std::pair<int, QChar>, int> counts;
    for (int i = 0; i < kKeys; ++i) {
        const QString significant = NormaliseKey(NewKey());
        for (int place = 0; place < significant.size(); ++place)
            ++counts[{place, significant[place]}];
    }
    const int expected = kKeys / int(kGeneratedKeyAlphabet.size());
    for (int place = 0; place < kGeneratedKeyLength; ++place) {
        for (const char symbol : kGeneratedKeyAlphabet) {
            const int n = counts[{place, QLatin1Char(symbol)}];
            EXPECT_GT(n, 0) << "place " << place << " symbol " << symbol;
            EXPECT_LT(n, 3 * expected) << "place " << place << " symbol " << symbol;
        }
    }
    EXPECT_EQ(counts.size(), std::size_t(kGeneratedKeyLength) * kGeneratedKeyAlphabet.size());
}

TEST(KeyStrength, GeneratedKeysCountTheirFullStrength) {
    EXPECT_EQ(GeneratedKeyBits(), 160);
    const QString generated = NewKey();
    const struct {
        QString field;
        bool generated;
    } cases[] = {
        {generated, true},
        {generated.toLower(), true},                             // case is not seen
        {QString(generated).remove(QLatin1Char(' ')), true},     // nor are blanks
        {generated.left(generated.size() - 1), false},           // one character less
        {generated + QLatin1Char('X'), false},                   // one more
        {QStringLiteral("correct horse battery staple"), false}, // typed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        const KeyStrength strength = KeyStrengthOf(c.field, generated);
        EXPECT_EQ(strength.generated, c.generated);
        if (c.generated) {
            EXPECT_EQ(strength.bits, 160);
            EXPECT_FALSE(strength.weak);
        }
    }
    // Without a generated key every key is judged as typed.
    EXPECT_FALSE(KeyStrengthOf(generated, QString()).generated);
}

TEST(KeyStrength, TypedKeysAreJudgedOnWhatTheEngineSees) {
    const struct {
        QString key;
        int atLeast;
        int below; // bits
    } cases[] = {
        {QStringLiteral("passwordpassword"), 0, 64},
        {QStringLiteral("abcdefghijklmnop"), 0, 64},
        {QStringLiteral("1234567890123456"), 0, 64},
        {QStringLiteral("correct horse battery staple"), 0, 64},
        {QStringLiteral("Quiet harbour at seven, bring the blue map"), 64, 200},
        {QStringLiteral("7KQ4 M9XR TW2H C8PN 5VZ3 LJ6F YB9D 2GSE"), 64, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        const KeyStrength strength = KeyStrengthOf(c.key, QString());
        EXPECT_FALSE(strength.generated);
        EXPECT_GE(strength.bits, c.atLeast);
        EXPECT_LT(strength.bits, c.below);
        EXPECT_EQ(strength.weak, strength.bits < kWeakKeyBits);
    }
    // Case, blanks and line breaks never reach the engine, so they add no strength.
    const QString plain = QStringLiteral("QUIETHARBOURATSEVEN,BRINGTHEBLUEMAP");
    for (const QString& variant :
         {QStringLiteral("Quiet harbour at seven, bring the blue map"),
          QStringLiteral("quiet\tharbour\r\nat seven, BRING the blue map")})
        EXPECT_EQ(TypedKeyBits(variant), TypedKeyBits(plain)) << variant.toStdString();
    EXPECT_EQ(TypedKeyBits(QString()), 0);
    EXPECT_EQ(TypedKeyBits(QStringLiteral(" \t\r\n")), 0);
}

} // namespace
