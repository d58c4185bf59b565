SELECT 5--1 AS arithmetic;
SELECT 1 -- a comment; not the end
 + 1;
SELECT 2 --	tab after the dashes; comment
;
SELECT 3 # hash; comment
;
SELECT 'a;b', "c;d", `e;f` FROM t;
SELECT 'It\'s; one', "say \"hi\"; ok", 'doubled '' quote;' ;
SELECT `back\`; SELECT 'after a backslash in a name';
SELECT '-- not a comment', '# nor this', '/* nor this */';
SELECT $x$; SELECT [a;b];
SELECT 1 /* block ; comment */ + 2;
SELECT X'00FF', b'101', N'text', 0x3B;
SELECT 'no end
