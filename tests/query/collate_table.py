# A second transcription of the wide collation table, written from the list
# of folds rather than from the C++ builder. Prints "CODE ENTRY" (hex) for
# U+0000-U+04FF, the entry's low byte being the first letter, the high byte the
# second (0: none), as `ambrel-dev fold table` does.

fold = {}

def put(chars, letters):
    for ch in chars:
        fold[ord(ch)] = letters

for d in '0123456789':
    put(d, d)
for c in 'ABCDEFGHIJKLMNOPQRSTUVWXYZ':
    put(c, c)
    put(c.lower(), c)

# Latin-1, capital and small forms alike.
latin1 = {
    'ÀÁÂÃàáâã': 'A', 'Ää': 'AE', 'Åå': 'AA', 'Ææ': 'AE', 'Çç': 'C', 'ÈÉÊèéê': 'E',
    'Ëë': 'EE', 'ÌÍÎìíî': 'I', 'Ïï': 'IE', 'Ðð': 'D', 'Ññ': 'N', 'ÒÓÔÕòóôõ': 'O',
    'Öö': 'OE', 'Øø': 'OE', 'ÙÚÛùúû': 'U', 'Üü': 'UE', 'Ýýÿ': 'Y', 'ß': 'SS',
}
for chars, letters in latin1.items():
    put(chars, letters)

# Latin Extended-A, by ranges of codes.
def span(first, last, letters):
    assert len(letters) == last - first + 1
    for i, letter in enumerate(letters):
        fold[first + i] = letter

span(0x0100, 0x0107, 'AAAAAACC')
span(0x010C, 0x010F, 'CCDD')
span(0x0110, 0x0110, 'I')
span(0x0111, 0x0111, 'D')
span(0x0112, 0x0113, 'EE')
span(0x0116, 0x011B, 'EEEEEE')
span(0x011E, 0x011F, 'GG')
span(0x0122, 0x0123, 'GG')
span(0x0128, 0x012B, 'IIII')
span(0x012E, 0x0131, 'IIII')
span(0x0136, 0x0139, 'KKKL')
span(0x013A, 0x013A, 'I')
span(0x013B, 0x013E, 'LLLL')
span(0x0141, 0x0148, 'LLNNNNNN')
span(0x014A, 0x014D, 'NNOO')
span(0x0150, 0x0151, 'OO')
span(0x0154, 0x015B, 'RRRRRRSS')
span(0x015E, 0x016B, 'SSSSTTTTTTUUUU')
span(0x016E, 0x0173, 'UUUUUU')
span(0x0179, 0x017E, 'ZZZZZZ')

# Greek.
greek = {
    'Αα': 'A', 'Ββ': 'V', 'Γγ': 'G', 'Δδ': 'D', 'Εε': 'E', 'Ζζ': 'Z', 'Ηη': 'I',
    'Θθ': 'TH', 'Ιι': 'I', 'Κκ': 'K', 'Λλ': 'L', 'Μμ': 'M', 'Νν': 'N', 'Ξξ': 'X',
    'Οο': 'O', 'Ππ': 'P', 'Ρρ': 'R', 'Σσς': 'S', 'Ττ': 'T', 'Υυ': 'I', 'Φ': 'F',
    'φ': 'P', 'Χχ': 'CH', 'Ψψ': 'PS', 'Ωω': 'O',
    'Άά': 'A', 'Έέ': 'E', 'ΉΊΎήίύ': 'I', 'ΌΏόώ': 'O', 'ΐΰ': 'I', 'ΪΫϊϋ': 'I',
}
for chars, letters in greek.items():
    put(chars, letters)

# Cyrillic.
cyrillic = {
    'Аа': 'A', 'Бб': 'B', 'Вв': 'V', 'Гг': 'G', 'Дд': 'D', 'Ее': 'E', 'Жж': 'ZH',
    'Зз': 'Z', 'Ии': 'I', 'Йй': 'J', 'Кк': 'K', 'Лл': 'L', 'Мм': 'M', 'Нн': 'N',
    'Оо': 'O', 'Пп': 'P', 'Рр': 'R', 'Сс': 'S', 'Тт': 'T', 'Уу': 'U', 'Фф': 'F',
    'Хх': 'KH', 'Цц': 'C', 'Чч': 'CH', 'Шш': 'SH', 'Щщ': 'SC', 'Ыы': 'Y', 'Ээ': 'EH',
    'Юю': 'JU', 'Яя': 'JA', 'Ёё': 'JO', 'Ђђ': 'D', 'Ѓѓ': 'G', 'Єє': 'E', 'Ѕѕ': 'S',
    'Іі': 'I', 'Її': 'I', 'Јј': 'J', 'Ќќ': 'K', 'Ўў': 'U', 'Џџ': 'D',
}
for chars, letters in cyrillic.items():
    put(chars, letters)

for code in range(0x500):
    letters = fold.get(code, ' ')
    entry = ord(letters[0]) | (ord(letters[1]) << 8 if len(letters) > 1 else 0)
    print('%04X %04X' % (code, entry))
