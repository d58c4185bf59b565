use shop
SELECT 'a\';
SELECT "b\" ;
SELECT `c\`;
SELECT 'line
break'\g SELECT 4\c
