SELECT 'It\'s; fine'; SELECT "a;b", `c;d`;
SELECT 'a''b';