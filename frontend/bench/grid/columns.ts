// The twelve column expressions of the grid benchmarks, read over seq_1_to_N: numbers,
// text of varying length, NULLs, dates, CJK text and a long body.

export const COLUMNS = [
  'seq AS id',
  "CONCAT('customer ', seq) AS name",
  "CONCAT('user', seq, '@example.com') AS email",
  'seq * 1.25 AS amount',
  "IF(seq % 7 = 0, NULL, CONCAT('note ', REPEAT('x', seq % 40))) AS note",
  "DATE_ADD('2024-01-01', INTERVAL seq MINUTE) AS created_at",
  'seq % 3 AS status',
  "MD5(seq) AS hash",
  "CONCAT('城市', seq % 100) AS city",
  'seq / 7 AS ratio',
  "REPEAT('long text ', 20) AS body",
  "IF(seq % 2 = 0, 'yes', 'no') AS flag",
];
